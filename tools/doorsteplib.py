"""What doorstep's companion commands share.

- The calculator variable file that link software writes for one variable
  (a TI-89 .89z, TI-92 Plus .9xz or TI-92 .92p): its header fields, the
  program data, the checksum; read, and written whole.
- The layout of DoorsOS program data: where the header fields stand, the
  size of a library name slot, the start blocks, the tag byte; the tables
  read as doorstep reads them, for a run that stops before its records; the
  references that the tables store and the runs of the DB92 names, from
  either reading.
- doorstep's info file, read exactly as doorstep reads it.
- doorstep's records (`doorstep --records VARFILE [INFOFILE]`, JSON Lines):
  doorstep run, its format version checked, its objects given as plain
  Python objects (the lines by offset, the labels, the tables, the summary).
- How a companion command ends: a status and one line on standard error,
  never a traceback (run_command).

Standard library only; installed beside the commands that import it.
"""

import errno
import gc
import json
import os
import subprocess
import sys
from types import SimpleNamespace

# ------------------------------------------------------ the variable file
#
# All 2- and 4-byte numbers of the file header are little-endian; the length
# word at 86 and the program data are big-endian (68000). A single-variable
# file is 90 + L bytes: the 88-byte header, L bytes of data, the checksum.

SIGNATURE_AT = 0          # 8 bytes, see SIGNATURES
SIGNATURE_SIZE = 8
FILE_MARK_AT = 8          # 01 00
FOLDER_AT = 10            # 8 bytes, zero-padded; a first byte 0: the current folder
FOLDER_SIZE = 8
FILE_COMMENT_AT = 18      # 40 bytes, zero-terminated or padded with spaces
FILE_COMMENT_SIZE = 40
ENTRIES_AT = 58           # 2 bytes: number of entries in the variable table, 1
DATA_OFFSET_AT = 60       # 4 bytes: file offset of the variable's data, 82
VAR_NAME_AT = 64          # 8 bytes, zero-padded
VAR_NAME_SIZE = 8
TYPE_AT = 72              # 1 byte, ASM_TYPE for an assembly program
ATTRIBUTE_AT = 73         # 1 byte: 0 none, 1 locked, 2 archived
FILE_SIZE_AT = 76         # 4 bytes: the whole file, checksum included
ENTRY_MARK_AT = 80        # A5 5A
LENGTH_AT = 86            # 2 bytes, big-endian: L, the length of the program data
DATA_START = 88           # the program data; program offsets count from here
CHECKSUM_SIZE = 2

SIGNATURES = {'89': b'**TI89**', '92p': b'**TI92P*', '92': b'**TI92**'}
ASM_TYPE = 0x21
ATTRIBUTES = {'none': 0, 'locked': 1, 'archived': 2}
MAX_DATA = 0xFFFF


class VarFileError(Exception):
    """A file that holds no readable variable."""


def checksum(data):
    """The checksum of a variable file with this program data: the low 16
    bits of the sum of the bytes from offset 86 to the end of the data, the
    big-endian length word and the data (the zero bytes at 82-85 add
    nothing)."""
    return (len(data) >> 8) + (len(data) & 0xFF) + sum(data) & 0xFFFF


def _field(raw, at, size):
    return raw[at:at + size].split(b'\0', 1)[0].decode('latin-1')


def _put_text(head, at, size, text, what):
    value = text.encode('latin-1') if isinstance(text, str) else bytes(text)
    if len(value) > size:
        raise ValueError(f'{what} "{value.decode("latin-1")}" has more than {size} characters')
    head[at:at + len(value)] = value


class VarFile:
    """One variable: its header fields and its program data. Read from a
    file, `stored_checksum` holds the file's own checksum (None when the
    file ends right after the data); `to_bytes` writes the length, the file
    size and the checksum afresh."""

    def __init__(self, data, name, signature=SIGNATURES['89'], folder='main', comment='',
                 attribute=0, type_id=ASM_TYPE):
        self.data = bytes(data)
        self.name = name
        self.signature = bytes(signature)
        self.folder = folder
        self.comment = comment
        self.attribute = attribute
        self.type_id = type_id
        self.stored_checksum = None
        self.file_size = None     # the size that a file read says at 76

    @property
    def checksum(self):
        return checksum(self.data)

    @property
    def checksum_ok(self):
        """The file's own checksum agrees (True for a file not read)."""
        return self.stored_checksum is None or self.stored_checksum == self.checksum

    def to_bytes(self):
        """The complete single-variable file."""
        if len(self.data) > MAX_DATA:
            raise ValueError(f'{len(self.data)} bytes of program data: a variable holds at '
                             f'most {MAX_DATA}')
        if len(self.signature) != SIGNATURE_SIZE:
            raise ValueError(f'signature {self.signature!r} is not {SIGNATURE_SIZE} bytes long')
        head = bytearray(DATA_START)
        head[SIGNATURE_AT:SIGNATURE_AT + SIGNATURE_SIZE] = self.signature
        head[FILE_MARK_AT:FILE_MARK_AT + 2] = b'\x01\x00'
        _put_text(head, FOLDER_AT, FOLDER_SIZE, self.folder, 'folder name')
        _put_text(head, FILE_COMMENT_AT, FILE_COMMENT_SIZE, self.comment, 'comment')
        head[ENTRIES_AT:ENTRIES_AT + 2] = (1).to_bytes(2, 'little')
        head[DATA_OFFSET_AT:DATA_OFFSET_AT + 4] = (LENGTH_AT - 4).to_bytes(4, 'little')
        _put_text(head, VAR_NAME_AT, VAR_NAME_SIZE, self.name, 'variable name')
        head[TYPE_AT] = self.type_id
        head[ATTRIBUTE_AT] = self.attribute
        size = DATA_START + len(self.data) + CHECKSUM_SIZE
        head[FILE_SIZE_AT:FILE_SIZE_AT + 4] = size.to_bytes(4, 'little')
        head[ENTRY_MARK_AT:ENTRY_MARK_AT + 2] = b'\xA5\x5A'
        head[LENGTH_AT:LENGTH_AT + 2] = len(self.data).to_bytes(2, 'big')
        return bytes(head) + self.data + self.checksum.to_bytes(2, 'little')


def parse_varfile(raw, path='the file'):
    """The variable of a file's bytes. Like doorstep, it needs the header up
    to the length word and as many bytes of data as that word says; the
    other fields are taken as they stand and a wrong checksum is only
    reported by `checksum_ok`."""
    if len(raw) < DATA_START:
        raise VarFileError(f'{path} is too short for a calculator variable file')
    length = int.from_bytes(raw[LENGTH_AT:DATA_START], 'big')
    data = raw[DATA_START:DATA_START + length]
    if len(data) != length:
        raise VarFileError(f'{path} is shorter than its length word says')
    var = VarFile(data, _field(raw, VAR_NAME_AT, VAR_NAME_SIZE),
                  signature=raw[SIGNATURE_AT:SIGNATURE_AT + SIGNATURE_SIZE],
                  folder=_field(raw, FOLDER_AT, FOLDER_SIZE),
                  comment=_field(raw, FILE_COMMENT_AT, FILE_COMMENT_SIZE).rstrip(' '),
                  attribute=raw[ATTRIBUTE_AT], type_id=raw[TYPE_AT])
    var.file_size = int.from_bytes(raw[FILE_SIZE_AT:FILE_SIZE_AT + 4], 'little')
    end = DATA_START + length
    if len(raw) >= end + CHECKSUM_SIZE:
        var.stored_checksum = int.from_bytes(raw[end:end + CHECKSUM_SIZE], 'little')
    return var


def read_varfile(path):
    """The variable of the file at path (VarFileError when there is none)."""
    try:
        with open(path, 'rb') as f:
            raw = f.read()
    except OSError as e:
        raise VarFileError(f'cannot read {path}: {e.strerror}')
    return parse_varfile(raw, path)


def write_varfile(path, var):
    with open(path, 'wb') as f:
        f.write(var.to_bytes())


# ------------------------------------------------- DoorsOS program data
#
# Offsets from the first byte of the program data. The data starts with a
# bra.w to the start block, the signature and the header words; the library
# names follow, then the import, ROM-call, RAM-call, relocation, BSS and
# export tables one after the other, the start block, the body, and at the
# end a word 0, the trailer's words and the tag byte.

BRANCH_AT = 0                  # 6000 and the displacement to the start block
BRANCH_DISPLACEMENT_AT = 2
SIGNATURE_FIELD_AT = 4         # PROGRAM_SIGNATURE or LIBRARY_SIGNATURE
HEADER_COMMENT_AT = 10         # the offset of the comment text, 0 for none
MAIN_AT = 12                   # the offset of the main routine
EXIT_AT = 14                   # the offset of the exit routine, 0 for none
CALCULATORS_AT = 16            # bit 0 TI-92 Plus, bit 1 TI-89
BSS_TABLE_FLAG_AT = 20         # 1 when the BSS table is there
EXPORT_TABLE_FLAG_AT = 22      # 1 when the export table is there
LIBRARY_COUNT_AT = 26          # the number of library name slots
LIBRARY_NAMES_AT = 28          # the first slot
HEADER_SIZE = LIBRARY_NAMES_AT
LIBRARY_SLOT_SIZE = 10         # a name of at most 8 characters, zero-padded
MAX_LIBRARY_NAME = 8

PROGRAM_SIGNATURE = b'68kP'
LIBRARY_SIGNATURE = b'68kL'
CALC_TI92PLUS = 1
CALC_TI89 = 2
CALC_FLAGS = {'92p': CALC_TI92PLUS, '89': CALC_TI89, 'both': CALC_TI92PLUS | CALC_TI89}

# The kernel's start block at the target of the bra.w: 16 bytes in a
# program, 40 bytes and a word list ended by 0 in a library. In a program,
# the kernel also takes the 4 bytes after it when the first of them is
# HIDDEN_AFTER_START_BLOCK (the opcode byte of jsr, jmp, rts, ...).
PROGRAM_START_BLOCK = 16
LIBRARY_START_BLOCK = 40
HIDDEN_AFTER_START_BLOCK = 0x4E

# RAM-call entries: bit 15 of the stored number marks references stored as
# words.
RAM_CALL_WORD = 0x8000

# DB92 debugger names: an 8-byte block right before the main routine, two
# displacements (to the variable table, from the block; to the label table,
# from the block + 2) and "dinf".
DB92_BLOCK_SIZE = 8
DB92_MAGIC = b'dinf'

TAG = 0xF3                     # the last byte of the data
TRAILER = b'\0\0' + bytes([TAG])   # the shortest trailer: a word 0 and the tag


def word(data, at):
    """The big-endian word at `at`, 0 outside the data."""
    if at < 0 or at + 2 > len(data):
        return 0
    return data[at] << 8 | data[at + 1]


class TablesError(Exception):
    """DoorsOS tables that reach outside the data (doorstep's message)."""


class Tables:
    """The DoorsOS tables of program data, with the attributes and objects
    of the Records of the same program: header, libraries, imports,
    romcalls, ramcalls, relocs, bss, bss_size, exports, db92, db92_labels,
    db92_variables. A relocation's name, a label that doorstep makes up, is
    None."""

    def __init__(self):
        self.header = None
        self.libraries, self.imports, self.romcalls, self.ramcalls = [], [], [], []
        self.relocs, self.bss, self.exports = [], [], []
        self.bss_size = self.db92 = None
        self.db92_labels, self.db92_variables = [], []


def read_tables(data, name):
    """The tables of DoorsOS program data, read as doorstep reads them; for
    what a run of doorstep cannot give (it stops before its records when a
    word operand holds a longword reference). `name` is the variable's name,
    which names the exports."""
    t = Tables()
    d = data
    if len(d) < HEADER_SIZE:
        raise TablesError('Error : not a DoorsOS file.')
    sig = d[SIGNATURE_FIELD_AT:SIGNATURE_FIELD_AT + 4]
    if sig not in (PROGRAM_SIGNATURE, LIBRARY_SIGNATURE):
        raise TablesError('Error : not a DoorsOS file.')
    past_end = 'Error : DoorsOS tables run past the end of the file.'
    outside = 'Error : DoorsOS tables name a reference outside the file.'

    def at(p, message=past_end):
        if p + 2 > len(d):
            raise TablesError(message)
        return word(d, p)

    pos = [0]

    def next_word():
        w = at(pos[0])
        pos[0] += 2
        return w

    def sites():
        out = []
        w = next_word()
        while w:
            out.append(w)
            w = next_word()
        return out

    t.header = SimpleNamespace(
        signature=sig.decode('latin-1'), library=sig == LIBRARY_SIGNATURE,
        comment=at(HEADER_COMMENT_AT), main=at(MAIN_AT), exit=at(EXIT_AT),
        calculators=at(CALCULATORS_AT), bss_table=bool(at(BSS_TABLE_FLAG_AT)),
        export_table=bool(at(EXPORT_TABLE_FLAG_AT)), libraries=at(LIBRARY_COUNT_AT))
    count = t.header.libraries
    if LIBRARY_NAMES_AT + LIBRARY_SLOT_SIZE * count > len(d):
        raise TablesError(past_end)
    pos[0] = LIBRARY_NAMES_AT + LIBRARY_SLOT_SIZE * count
    for k in range(count):
        slot = LIBRARY_NAMES_AT + LIBRARY_SLOT_SIZE * k
        library = _field(d, slot, LIBRARY_SLOT_SIZE)
        t.libraries.append(SimpleNamespace(index=k, name=library, slot=slot))
        for _ in range(next_word() + 1 & 0xFFFF):
            number = next_word()
            t.imports.append(SimpleNamespace(library=k, function=number,
                                             name=f'{library}@{number:04X}', sites=sites()))
    for table, calls in (('rom', t.romcalls), ('ram', t.ramcalls)):
        if not next_word():
            continue
        for _ in range(next_word() + 1 & 0xFFFF):
            number = next_word()
            if table == 'rom':
                calls.append(SimpleNamespace(number=number, name=f'_ROM_CALL_{number:03X}',
                                             sites=sites()))
            else:
                calls.append(SimpleNamespace(number=number, word=bool(number & RAM_CALL_WORD),
                                             name=f'_RAM_CALL_{number & 0x3FFF:03X}',
                                             sites=sites()))
    for site in sites():
        t.relocs.append(SimpleNamespace(site=site, target=at(site + 2, outside), name=None))
    if t.header.bss_table:
        t.bss_size = SimpleNamespace(size=next_word() << 16 | next_word())
        for site in sites():
            offset = at(site + 2, outside)
            t.bss.append(SimpleNamespace(site=site, offset=offset, name=f'BSS{offset:04X}'))
    if t.header.export_table:
        for k in range(next_word()):
            t.exports.append(SimpleNamespace(number=k, offset=next_word(),
                                             name=f'{name}@{k:04X}'))
    _read_db92(d, t)
    return t


def _read_db92(d, t):
    """The DB92 block right before main and its two tables of entries: a
    signed displacement to the labelled offset, a length word counting
    itself, a variable's type byte and the name; a word 0 ends a table.
    As in the records: the block, and for each table present its first
    entry (labels, variables) and its end word (labels_end, variables_end);
    each entry's length in bytes."""
    main = t.header.main
    if main < DB92_BLOCK_SIZE or d[main - 4:main] != DB92_MAGIC:
        return
    block = main - DB92_BLOCK_SIZE
    t.db92 = SimpleNamespace(block=block)
    past_end = 'Error : DB92 symbolic information runs past the end of the file.'
    for start, variables in (((block + 2 + word(d, block + 2)) & 0xFFFF, False),
                             ((block + word(d, block)) & 0xFFFF, True)):
        if not start:
            continue
        head = 3 if variables else 2
        e = start
        while True:
            if e + 2 > len(d):
                raise TablesError(past_end)
            displacement = word(d, e)
            if not displacement:
                break
            if e + 4 > len(d):
                raise TablesError(past_end)
            n = word(d, e + 2)
            if n < head:
                raise TablesError('Error : DB92 symbolic information holds an entry too short '
                                  'for its header.')
            if e + 2 + n > len(d):
                raise TablesError(past_end)
            entry = SimpleNamespace(entry=e, length=n + 2, target=(e + displacement) & 0xFFFF,
                                    name=_field(d, e + 2 + head, n - head))
            if variables:
                entry.type = d[e + 4]
                t.db92_variables.append(entry)
            else:
                t.db92_labels.append(entry)
            e += n + 2
        kind = 'variables' if variables else 'labels'
        setattr(t.db92, kind, start)
        setattr(t.db92, kind + '_end', e)


def stored_references(tables):
    """Every reference that the tables say the program stores: site ->
    SimpleNamespace site, name, width (the bytes stored there: 2 for a RAM
    call whose references are words, else 4) and table (import, romcall,
    ramcall, reloc or bss). A site that two tables give is the first one's,
    in that order, as doorstep takes it. For the Records or read_tables'
    Tables (whose relocations have no name)."""
    out = {}

    def add(site, name, width, table):
        if site not in out:
            out[site] = SimpleNamespace(site=site, name=name, width=width, table=table)

    for table, calls in (('import', tables.imports), ('romcall', tables.romcalls),
                         ('ramcall', tables.ramcalls)):
        for call in calls:
            width = 2 if table == 'ramcall' and getattr(call, 'word', False) else 4
            for site in call.sites:
                add(site, call.name, width, table)
    for r in tables.relocs:
        add(r.site, r.name, 4, 'reloc')
    for b in tables.bss:
        add(b.site, b.name, 4, 'bss')
    return out


def db92_pieces(tables):
    """The DB92 names as runs of the program data, in table order: the
    block before main (kind 'block'), then for the label table and the
    variable table each entry ('label' or 'variable', with its object in
    `entry`) and the word 0 that ends the table ('end', with `variables`
    telling which table). SimpleNamespace offset, length, kind, entry,
    variables; an empty list without DB92 names. All from the tables (the
    records' or read_tables'): the block, where each table stands and ends,
    each entry's length."""
    if tables.db92 is None:
        return []
    db92 = tables.db92
    out = [SimpleNamespace(offset=db92.block, length=DB92_BLOCK_SIZE, kind='block', entry=None,
                           variables=None)]
    for start, end, entries, variables in (
            (getattr(db92, 'labels', None), getattr(db92, 'labels_end', None),
             tables.db92_labels, False),
            (getattr(db92, 'variables', None), getattr(db92, 'variables_end', None),
             tables.db92_variables, True)):
        if not start:
            continue              # a table whose offset comes out as 0 is absent
        for e in entries:
            out.append(SimpleNamespace(offset=e.entry, length=e.length,
                                       kind='variable' if variables else 'label', entry=e,
                                       variables=variables))
        out.append(SimpleNamespace(offset=end, length=2, kind='end', entry=None,
                                   variables=variables))
    return out


# ------------------------------------------------------ the info file

INFO_KEYS = ('EntryPoint', 'StopPoint', 'FindStrings', 'DumpSymbols')
_SPACE = b' \t\n\v\f\r'
_HEX = b'0123456789abcdefABCDEF'
_KEY_ROOM = 99


def read_info(text):
    """The records that doorstep takes from an info file's text (str or
    bytes), as (key, value) pairs in file order, with the values that
    doorstep echoes ("Got from .nfo : KEY at $VALUE").

    doorstep reads with the C library: a word of at most 99 characters (a
    longer word, or one holding a NUL byte, is no key), then " =%X": blanks,
    which may span lines, an equals sign, blanks again and a hexadecimal
    number in strtoul's form (a sign, an optional 0x, digits; a large number
    saturates), whose low 16 bits are kept. What does not convert is left
    out and reading goes on right where the conversion stopped."""
    s = text.encode('latin-1') if isinstance(text, str) else bytes(text)
    n = len(s)
    i = 0
    out = []

    def blanks(i):
        while i < n and s[i] in _SPACE:
            i += 1
        return i

    while True:
        i = blanks(i)
        if i >= n:
            break
        start = i
        while i < n and s[i] not in _SPACE:
            i += 1
        # A word longer than doorstep's room is skipped whole, as one holding
        # a NUL byte is: neither is a key.
        key = s[start:i] if i - start <= _KEY_ROOM else b''
        # " =": the blanks are consumed, a character other than "=" is not.
        i = blanks(i)
        if i >= n or s[i] != ord('='):
            continue
        i = blanks(i + 1)
        value, i = _scan_hex(s, i)
        if value is None:
            continue
        key = key.decode('latin-1')
        if key in INFO_KEYS:
            out.append((key, value & 0xFFFF))
    return out


def _scan_hex(s, i):
    """%X at i: (value, next index), value None when nothing converts (the
    sign, if any, stays consumed, as the C library cannot give it back)."""
    n = len(s)
    negative = False
    if i < n and s[i] in b'+-':
        negative = s[i] == ord('-')
        i += 1
    digits = ''
    if i < n and s[i] == ord('0'):
        digits = '0'
        i += 1
        if i < n and s[i] in b'xX':
            i += 1
    while i < n and s[i] in _HEX:
        digits += chr(s[i])
        i += 1
    if not digits:
        return None, i
    value = int(digits, 16)
    if value >= 1 << 64:          # strtoul saturates at ULONG_MAX
        return (1 << 64) - 1, i
    return (-value if negative else value) % (1 << 64), i


def info_values(text, key):
    """The values of the records with this key, as doorstep reads them."""
    return [v for k, v in read_info(text) if k == key]


# ----------------------------------------------------- doorstep's records

FORMAT_VERSION = 1             # the major version of the records read here

# Operand modes written with "#": an immediate effective address, and the
# instruction's own data (an immediate word or longword, a quick value, a
# trap vector, the byte of moveq).
IMMEDIATE_MODES = ('imm', 'value')


class RecordsError(Exception):
    """Records that cannot be read: another format version, a damaged or
    cut line, or a doorstep that writes none."""


def _major(version):
    if isinstance(version, bool):
        return None
    if isinstance(version, int):
        return version
    if isinstance(version, str) and version.split('.', 1)[0].isdigit():
        return int(version.split('.', 1)[0])
    return None


class Line:
    """One listed line: an instruction ('code'), an illegal word ('illegal')
    or data ('data'), with its offset, length and bytes. Fields that a kind
    of line does not have hold their empty value."""

    def __init__(self, fields):
        get = fields.get
        self.type = fields['type']
        self.offset = fields['offset']
        self.length = fields['length']
        self.bytes = bytes.fromhex(get('bytes', ''))
        self.labels = list(get('labels', ()))
        self.text = get('text', '')
        self.mnemonic = get('mnemonic', '')
        refs = get('refs')
        self.refs = [_ref(r) for r in refs] if refs else []
        operands = get('operands')
        self.operands = [_operand(o, self.refs) for o in operands] if operands else []
        self.flow = get('flow', 'next' if self.type != 'data' else None)
        self.targets = list(get('targets', ()))
        self.indirect = bool(get('indirect', False))
        self.directive = get('directive', '')
        self.string = bool(get('string', False))

    @property
    def end(self):
        return self.offset + self.length

    @property
    def is_code(self):
        """Decoded as an instruction word: code, or an illegal word."""
        return self.type in ('code', 'illegal')

    @property
    def statements(self):
        """The listing's statements of the line, without their comments:
        one, or two for the long form of bra.w and bsr.w."""
        return [part.strip('\t').split('\t; ', 1)[0] for part in self.text.split('\n')]

    def __repr__(self):
        return f'Line({self.type} ${self.offset:04X}+{self.length} {self.text!r})'


def _ref(fields):
    return SimpleNamespace(site=fields['site'], table=fields['table'], name=fields['name'])


def _operand(fields, refs):
    """An operand; its ref is the line's reference stored at its first
    extension word, the one it shows."""
    get = fields.get
    index = get('index')
    words = list(get('words', ()))
    ref = next((r for r in refs if r.site == words[0]), None) if words and refs else None
    return SimpleNamespace(
        mode=fields['mode'], reg=get('reg'),
        index=SimpleNamespace(reg=index['reg'], size=index['size']) if index else None,
        value=get('value'), target=get('target'), words=words, ref=ref)


# The table kinds: (attribute of Records, one object or a list).
_TABLES = {
    'header': ('header', False), 'library': ('libraries', True), 'import': ('imports', True),
    'romcall': ('romcalls', True), 'ramcall': ('ramcalls', True), 'reloc': ('relocs', True),
    'bss': ('bss', True), 'bss_size': ('bss_size', False), 'export': ('exports', True),
    'db92': ('db92', False), 'db92_label': ('db92_labels', True),
    'db92_variable': ('db92_variables', True), 'start_block': ('start_block', False),
    'trailer': ('trailer', False), 'hidden': ('hidden', True),
}


class Records:
    """What one doorstep run knows about a program.

    lines       the listed lines in listing order; line_at: offset -> line
    labels      every label (SimpleNamespace offset, name), by offset
    header, bss_size, db92, start_block, trailer
                one object each, None when the program has none
    libraries, imports, romcalls, ramcalls, relocs, bss, exports,
    db92_labels, db92_variables, hidden
                lists of objects, as the records give them
    summary     the last object: size, name, signature, lines, labels,
                warnings
    """

    def __init__(self, version):
        self.version = version
        self.lines = []
        self.line_at = {}
        self.labels = []
        for attribute, many in _TABLES.values():
            setattr(self, attribute, [] if many else None)
        self.summary = None

    @property
    def warnings(self):
        return list(self.summary.warnings) if self.summary else []

    def label_offsets(self):
        """name -> offset of its first label."""
        out = {}
        for label in self.labels:
            out.setdefault(label.name, label.offset)
        return out

    def bytes_of(self, *types):
        """The offsets of the bytes of the lines of these types."""
        out = set()
        for line in self.lines:
            if line.type in types:
                out.update(range(line.offset, line.end))
        return out


def parse_records(text):
    """The Records of doorstep's standard output in records form."""
    # The records make tens of thousands of small objects and no cycle: the
    # collector, which would scan them again and again as they come, waits.
    collecting = gc.isenabled()
    gc.disable()
    try:
        return _parse_records(text)
    finally:
        if collecting:
            gc.enable()


def _parse_records(text):
    rows = text.split('\n')
    if rows and rows[-1] == '':
        rows.pop()
    records = None
    for number, row in enumerate(rows, 1):
        try:
            obj = json.loads(row)
        except ValueError as e:
            raise RecordsError(f'records line {number} is no JSON object ({e}): {row[:80]!r}')
        if not isinstance(obj, dict) or 'kind' not in obj:
            raise RecordsError(f'records line {number} has no kind: {row[:80]!r}')
        kind = obj['kind']
        if records is None:
            if kind != 'format':
                raise RecordsError('the records do not start with their format version')
            major = _major(obj.get('version'))
            if major != FORMAT_VERSION:
                raise RecordsError(
                    f'doorstep writes records of format version {obj.get("version")}, and '
                    f'these commands read version {FORMAT_VERSION} only: use the companion '
                    'commands that come with this doorstep')
            records = Records(obj['version'])
            continue
        if records.summary is not None:
            raise RecordsError(f'records line {number} follows the summary')
        try:
            if kind == 'line':
                line = Line(obj)
                records.lines.append(line)
                records.line_at.setdefault(line.offset, line)
            elif kind == 'label':
                records.labels.append(SimpleNamespace(offset=obj['offset'], name=obj['name']))
            elif kind == 'summary':
                fields = dict(obj)
                fields.setdefault('warnings', [])
                records.summary = SimpleNamespace(**fields)
            elif kind in _TABLES:
                attribute, many = _TABLES[kind]
                item = SimpleNamespace(**obj)
                if many:
                    getattr(records, attribute).append(item)
                else:
                    setattr(records, attribute, item)
            # A kind unknown to this version is a later addition: left out.
        except (KeyError, TypeError, ValueError) as e:
            raise RecordsError(f'records line {number}: a {kind} object without a usable '
                               f'field {e}: {row[:80]!r}')
    if records is None:
        raise RecordsError('doorstep wrote no records')
    if records.summary is None:
        raise RecordsError('the records end before their summary: the output was cut')
    return records


RAM_CALL_STOP = 'Erreur : RAM call should be WORD.'
LEFTOVER_WARNING = 'There might have been at least one error.'


class Run:
    """One doorstep run: its status, standard output and error (text) and,
    when it lists the program, its Records."""

    def __init__(self, status, stdout, stderr, records=None):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.records = records

    @property
    def ok(self):
        return self.status == 0 and self.records is not None

    @property
    def ram_error(self):
        """doorstep stopped on a stored longword reference read as a word."""
        return RAM_CALL_STOP in self.stderr

    @property
    def message(self):
        """doorstep's own message when it stops: on standard error for a
        reference, on standard output for a file it cannot use."""
        if self.status == 0:
            return ''
        said = [line for line in self.stderr.split('\n') + self.stdout.split('\n')[:4]
                if line.startswith(('Erreur', 'Error'))]
        return said[0] if said else ''


def run_doorstep(doorstep, varfile, infofile=None, records=True):
    """Runs doorstep --records VARFILE [INFOFILE]. With records=False the
    standard output is not kept (for a run whose status and messages are
    all that count)."""
    command = [doorstep, '--records', varfile] + ([infofile] if infofile else [])
    try:
        p = subprocess.run(command, stdout=subprocess.PIPE if records else subprocess.DEVNULL,
                           stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    except OSError as e:
        raise RecordsError(f'cannot run {doorstep}: {e.strerror}')
    out = p.stdout.decode('latin-1') if records else ''
    run = Run(p.returncode, out, p.stderr.decode('latin-1'))
    if p.returncode == 0 and records:
        run.records = parse_records(out)
    elif p.returncode != 0 and run.message.startswith('Error on file openning'):
        _check_records_option(doorstep)
    return run


_records_option = {}


def _check_records_option(doorstep):
    """A doorstep without --records reads the option as a file name and
    cannot open it: say so rather than pass its message on."""
    if doorstep not in _records_option:
        try:
            p = subprocess.run([doorstep, '--help'], capture_output=True)
            _records_option[doorstep] = b'--records' in p.stdout
        except OSError:
            _records_option[doorstep] = True
    if not _records_option[doorstep]:
        raise RecordsError(f'{doorstep} writes no records (doorstep --records): it is older '
                           'than these commands')


# ---------------------------------------------------------- how a command ends
#
# A companion command ends with a status and, on an error, one line on
# standard error, never a traceback: a file that cannot be read or written,
# or that is not what it should be, gives status 1, and so does standard
# output that cannot take the output (a full disk, a closed descriptor; a
# closed pipe says nothing, its reader has gone). Standard output is flushed
# here, while the status can still tell, not in Python's own flush at exit.

STDOUT = 'standard output'


def say(prog, message):
    """PROG: message, on standard error if it can be written."""
    if sys.stderr is not None:
        try:
            print(f'{prog}: {message}', file=sys.stderr)
        except OSError:
            pass


def flush_stdout():
    """Flushes standard output; an OSError of it names it."""
    if sys.stdout is None:
        raise OSError(errno.EBADF, os.strerror(errno.EBADF), STDOUT)
    try:
        sys.stdout.flush()
    except BrokenPipeError:
        raise
    except OSError as e:
        raise OSError(e.errno, e.strerror, STDOUT) from None


def write_stdout(data):
    """Writes the text or the bytes on standard output, at once."""
    if sys.stdout is None:
        flush_stdout()  # closed: says so
    try:
        if isinstance(data, (bytes, bytearray)):
            sys.stdout.buffer.write(data)
        else:
            sys.stdout.write(data)
    except BrokenPipeError:
        raise
    except OSError as e:
        raise OSError(e.errno, e.strerror, STDOUT) from None
    flush_stdout()


def drop_stdout():
    """What is left for standard output goes to /dev/null, where Python's
    flush at exit cannot fail again."""
    try:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, sys.stdout.fileno())
        os.close(fd)
    except (AttributeError, OSError, ValueError):
        pass


def run_command(prog, main, argv, errors):
    """main's status, or 1 on an OSError or one of errors (the command's and
    this module's own), said as PROG: message."""
    try:
        try:
            status = main(argv)
        except SystemExit as e:
            status = e.code  # argparse: --help, --version, a usage error
        if sys.stdout is not None:
            flush_stdout()
        return status
    except BrokenPipeError:
        drop_stdout()
        return 1
    except OSError as e:
        if e.filename == STDOUT:
            drop_stdout()
        say(prog, f'{e.filename}: {e.strerror}' if e.filename is not None and e.strerror
            else e.strerror or str(e))
        return 1
    except errors as e:
        say(prog, str(e))
        return 1
