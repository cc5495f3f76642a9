"""Unit tests of tools/doorsteplib.py, the module the companion commands share.

    DOORSTEP=build/default/doorstep python3 -m unittest test_doorsteplib

Run from this folder (CTest does). DOORSTEPLIB_DIR names the folder of the
module (default: tools/ of this checkout). The tests that run the real
doorstep, given by DOORSTEP, are skipped without it; the check against the
link software's own reader is skipped without libtifiles2.
"""

import ctypes
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
from types import SimpleNamespace

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.environ.get('DOORSTEPLIB_DIR', os.path.join(ROOT, 'tools')))
import doorsteplib as dl  # noqa: E402

EXAMPLES = os.path.join(ROOT, 'examples')
DOORSTEP = os.environ.get('DOORSTEP')
needs_doorstep = unittest.skipUnless(DOORSTEP and os.access(DOORSTEP, os.X_OK),
                                     'DOORSTEP does not name the doorstep binary')


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix='doorsteplib-test.')
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, content):
        with open(self.path(name), 'wb' if isinstance(content, bytes) else 'w') as f:
            f.write(content)
        return self.path(name)


class VarFileTest(Scratch):
    # rts and the tag: the smallest program data, and its whole file written
    # out field by field from the table of the variable file.
    TINY = bytes.fromhex(
        '2A2A544938392A2A'          # 0: **TI89**
        '0100'                      # 8
        '6D61696E00000000'          # 10: folder main
        + '00' * 40 +               # 18: no comment
        '0100'                      # 58: one entry
        '52000000'                  # 60: its data at 82
        '74696E7900000000'          # 64: name tiny
        '21' '00' '0000'            # 72: ASM, no attribute
        '5D000000'                  # 76: 93 bytes in the file
        'A55A' '00000000'           # 80
        '0003' '4E75F3'             # 86: length 3, the data
        'B901')                     # 88 + 3: 00+03+4E+75+F3 = 01B9, little-endian

    def test_tiny_file_as_written_by_hand(self):
        self.assertEqual(dl.VarFile(b'\x4E\x75\xF3', 'tiny').to_bytes(), self.TINY)

    def test_checksum_keeps_the_low_16_bits_of_the_sum(self):
        # length 300 = 01 2C; 1 + 0x2C + 300 * 0xFF = 0x12B01
        data = b'\xFF' * 300
        self.assertEqual(dl.checksum(data), 0x2B01)
        self.assertEqual(dl.VarFile(data, 'ff').to_bytes()[-2:], b'\x01\x2B')
        self.assertEqual(dl.checksum(b''), 0)

    def test_written_file_reads_back(self):
        written = dl.VarFile(bytes(range(256)) * 3 + b'\xF3', 'prog', signature=dl.SIGNATURES['92p'],
                             folder='games', comment='a comment', attribute=2)
        raw = written.to_bytes()
        self.assertEqual(len(raw), 90 + 769)
        self.assertEqual(int.from_bytes(raw[dl.FILE_SIZE_AT:dl.FILE_SIZE_AT + 4], 'little'),
                         len(raw))
        var = dl.parse_varfile(raw)
        self.assertEqual((var.data, var.name, var.signature, var.folder, var.comment,
                          var.attribute, var.type_id, var.file_size),
                         (written.data, 'prog', b'**TI92P*', 'games', 'a comment', 2, 0x21,
                          len(raw)))
        self.assertEqual(var.stored_checksum, written.checksum)
        self.assertTrue(var.checksum_ok)
        # Rewriting what was read gives the same file.
        self.assertEqual(var.to_bytes(), raw)
        path = self.path('prog.9xz')
        dl.write_varfile(path, written)
        self.assertEqual(dl.read_varfile(path).data, written.data)

    def test_reading_files_as_found(self):
        full = dl.VarFile(b'\x4E\x75\xF3', 'tiny', comment='x').to_bytes()
        spaces = bytearray(full)
        spaces[dl.FILE_COMMENT_AT:dl.FILE_COMMENT_AT + 40] = b'padded'.ljust(40)
        eight = bytearray(full)
        eight[dl.VAR_NAME_AT:dl.VAR_NAME_AT + 8] = b'eightchr'
        bad_sum = bytearray(full)
        bad_sum[-1] ^= 1
        # name, file bytes, (name, comment, stored checksum, checksum_ok)
        cases = [
            ('whole', full, ('tiny', 'x', 0x01B9, True)),
            ('comment padded with spaces', bytes(spaces), ('tiny', 'padded', 0x01B9, True)),
            ('name of 8 characters', bytes(eight), ('eightchr', 'x', 0x01B9, True)),
            ('no checksum', full[:-2], ('tiny', 'x', None, True)),
            ('wrong checksum, read all the same', bytes(bad_sum), ('tiny', 'x', 0x00B9, False)),
        ]
        for name, raw, want in cases:
            with self.subTest(name):
                var = dl.parse_varfile(raw)
                self.assertEqual(var.data, b'\x4E\x75\xF3')
                self.assertEqual((var.name, var.comment, var.stored_checksum, var.checksum_ok),
                                 want)

    def test_files_that_hold_no_variable(self):
        full = dl.VarFile(b'\x4E\x75\xF3', 'tiny').to_bytes()
        cases = [('no header', full[:87], 'too short for a calculator variable file'),
                 ('data cut', full[:90], 'shorter than its length word says')]
        for name, raw, message in cases:
            with self.subTest(name), self.assertRaisesRegex(dl.VarFileError, message):
                dl.parse_varfile(raw)
        with self.assertRaisesRegex(dl.VarFileError, 'cannot read'):
            dl.read_varfile(self.path('missing.89z'))

    def test_fields_that_do_not_fit(self):
        cases = [('name', dict(data=b'', name='ninechars')),
                 ('folder', dict(data=b'', name='a', folder='toolongname')),
                 ('comment', dict(data=b'', name='a', comment='c' * 41)),
                 ('data', dict(data=bytes(0x10000), name='a'))]
        for name, fields in cases:
            with self.subTest(name), self.assertRaises(ValueError):
                dl.VarFile(**fields).to_bytes()


class VarEntry(ctypes.Structure):
    _fields_ = [('folder', ctypes.c_char * 1024), ('name', ctypes.c_char * 1024),
                ('type', ctypes.c_uint8), ('attr', ctypes.c_uint8), ('version', ctypes.c_uint8),
                ('size', ctypes.c_uint32), ('data', ctypes.POINTER(ctypes.c_uint8)),
                ('action', ctypes.c_int)]


class FileContent(ctypes.Structure):
    _fields_ = [('model', ctypes.c_int), ('default_folder', ctypes.c_char * 1024),
                ('comment', ctypes.c_char * 43), ('num_entries', ctypes.c_uint),
                ('entries', ctypes.POINTER(ctypes.POINTER(VarEntry))),
                ('checksum', ctypes.c_uint16), ('model_dst', ctypes.c_int),
                ('stored_checksum', ctypes.c_uint16)]


def load_tifiles():
    try:
        lib = ctypes.CDLL('libtifiles2.so.11')
    except OSError:
        return None
    lib.tifiles_library_init()
    lib.tifiles_content_create_regular.restype = ctypes.POINTER(FileContent)
    lib.tifiles_content_create_regular.argtypes = [ctypes.c_int]
    lib.tifiles_file_read_regular.argtypes = [ctypes.c_char_p, ctypes.POINTER(FileContent)]
    lib.tifiles_content_delete_regular.argtypes = [ctypes.POINTER(FileContent)]
    return lib


TIFILES = load_tifiles()
CALC_TI89 = 8   # CalcModel of ticonv.h
# The library's attribute for each attribute byte of the file.
TIFILES_ATTRIBUTE = {0: 0, 1: 1, 2: 3}


@unittest.skipUnless(TIFILES, 'libtifiles2 (Debian libtifiles2-11) is not installed')
class LinkSoftwareTest(Scratch):
    """The file as the link software's own reader (libtifiles2) takes it."""

    def read(self, raw):
        path = self.write('var.89z', raw)
        content = TIFILES.tifiles_content_create_regular(CALC_TI89)
        self.addCleanup(TIFILES.tifiles_content_delete_regular, content)
        status = TIFILES.tifiles_file_read_regular(path.encode(), content)
        return status, content.contents

    def test_written_files_read_as_one_assembly_program(self):
        cases = [('tiny', dl.VarFile(b'\x4E\x75\xF3', 'tiny')),
                 ('archived, with a comment', dl.VarFile(bytes(range(256)) + b'\xF3', 'prog',
                                                         folder='games', comment='a comment',
                                                         attribute=2)),
                 ('locked, eight characters', dl.VarFile(b'\xFF' * 300, 'eightchr',
                                                         attribute=1))]
        for name, var in cases:
            with self.subTest(name):
                status, c = self.read(var.to_bytes())
                self.assertEqual((status, c.num_entries), (0, 1))
                e = c.entries[0].contents
                self.assertEqual((c.default_folder.decode(), c.comment.decode()),
                                 (var.folder, var.comment))
                self.assertEqual((e.name.decode(), e.type, e.attr),
                                 (var.name, 0x21, TIFILES_ATTRIBUTE[var.attribute]))
                # The library's entry holds the length word and the data.
                self.assertEqual(bytes(e.data[:e.size]),
                                 len(var.data).to_bytes(2, 'big') + var.data)
                self.assertEqual((c.checksum, c.stored_checksum), (var.checksum, var.checksum))

    def test_a_wrong_checksum_is_seen_by_the_library_too(self):
        raw = bytearray(dl.VarFile(b'\x4E\x75\xF3', 'tiny').to_bytes())
        raw[-2] ^= 0x10
        status, c = self.read(bytes(raw))
        self.assertEqual(c.checksum, 0x01B9)
        self.assertEqual(c.stored_checksum, 0x01A9)
        self.assertFalse(dl.parse_varfile(bytes(raw)).checksum_ok)


def echoed(stderr):
    """The records doorstep takes, from its echo on standard error."""
    return [(m.group(1), int(m.group(2), 16))
            for m in re.finditer(r'^Got from \.nfo : (\S+) at \$([0-9A-F]{4})$', stderr, re.M)]


class InfoFileTest(Scratch):
    # text, the records doorstep takes from it
    CASES = [
        ('EntryPoint =1A4\nStopPoint =2C0\nFindStrings =1\nDumpSymbols =1\n',
         [('EntryPoint', 0x1A4), ('StopPoint', 0x2C0), ('FindStrings', 1), ('DumpSymbols', 1)]),
        ('EntryPoint =0x88\n', [('EntryPoint', 0x88)]),
        ('EntryPoint =0X8a\n', [('EntryPoint', 0x8A)]),
        ('EntryPoint =0x\nStopPoint =50\n', [('EntryPoint', 0), ('StopPoint', 0x50)]),
        ('EntryPoint =0xStopPoint =5\n', [('EntryPoint', 0), ('StopPoint', 5)]),
        ('EntryPoint=1A\nStopPoint =2\n', [('StopPoint', 2)]),
        ('EntryPoint\n=\n42\n', [('EntryPoint', 0x42)]),
        ('EntryPoint =42StopPoint =44\n', [('EntryPoint', 0x42), ('StopPoint', 0x44)]),
        ('EntryPoint =123456789\n', [('EntryPoint', 0x6789)]),
        ('EntryPoint =-1\nStopPoint =-10\n', [('EntryPoint', 0xFFFF), ('StopPoint', 0xFFF0)]),
        ('EntryPoint =+42\n', [('EntryPoint', 0x42)]),
        ('EntryPoint =FFFFFFFFFFFFFFFFFFFF\n', [('EntryPoint', 0xFFFF)]),
        ('EntryPoint =10000000000000000\n', [('EntryPoint', 0xFFFF)]),
        ('EntryPoint =-10000000000000000\n', [('EntryPoint', 0xFFFF)]),
        ('EntryPoint =FFFFFFFFFFFF0010\n', [('EntryPoint', 0x10)]),
        ('EntryPoint =-\nStopPoint =50\n', [('StopPoint', 0x50)]),
        ('EntryPoint =- 5\n', []),
        ('EntryPoint =zz StopPoint =44\n', [('StopPoint', 0x44)]),
        ('Entrypoint =10\nSTOPPOINT =12\n', []),
        ('A' * 99 + ' =10\nStopPoint =12\n', [('StopPoint', 0x12)]),
        ('EntryPoint' + 'x' * 95 + ' =10\n', []),
        ('A' * 99 + 'EntryPoint =10\nStopPoint =4\n', [('StopPoint', 4)]),
        ('EntryPoint\0 =10\nStopPoint =12\n', [('StopPoint', 0x12)]),
        ('\tEntryPoint\t=\t0a\r\nStopPoint =0c', [('EntryPoint', 0xA), ('StopPoint', 0xC)]),
        ('', []),
    ]

    def test_records_as_doorstep_reads_them(self):
        for text, want in self.CASES:
            with self.subTest(text=text):
                self.assertEqual(dl.read_info(text), want)
        self.assertEqual(dl.info_values('EntryPoint =0x88\nStopPoint =9\nEntryPoint =A\n',
                                        'EntryPoint'), [0x88, 0xA])

    @needs_doorstep
    def test_the_same_records_as_doorstep_itself(self):
        # The cases above, then texts made of the pieces that the reader
        # tells apart, in a fixed pseudo-random order.
        pieces = ['EntryPoint', 'StopPoint', 'FindStrings', ' ', '  ', '\n', '\t', '=', '=',
                  '0', '0x', 'x', '1A', 'ff', '-', '+', 'g', 'Key', '\0', '7']
        rng = random.Random(1989)
        texts = [text for text, _ in self.CASES]
        texts += [''.join(rng.choice(pieces) for _ in range(rng.randrange(1, 14)))
                  for _ in range(150)]
        program = os.path.join(EXAMPLES, 'hello.89z')
        for n, text in enumerate(texts):
            path = self.write(f'{n}.nfo', text.encode('latin-1'))
            p = subprocess.run([DOORSTEP, program, path], capture_output=True)
            with self.subTest(text=text):
                self.assertEqual(dl.read_info(text), echoed(p.stderr.decode('latin-1')))


def sample(*objects):
    return '\n'.join(json.dumps(o) for o in objects) + '\n'


FORMAT = {'kind': 'format', 'version': 1}
SUMMARY = {'kind': 'summary', 'version': 1, 'size': 20, 'name': 'tiny', 'signature': '68kP',
           'lines': 3, 'labels': 2, 'warnings': ['There might have been at least one error.']}
LINES = [
    {'kind': 'line', 'type': 'data', 'offset': 4, 'length': 6, 'bytes': '48656C6C6F00',
     'labels': ['_comment'], 'text': 'dc.b\t"Hello",0', 'directive': 'dc.b', 'string': True},
    {'kind': 'line', 'type': 'code', 'offset': 10, 'length': 4, 'bytes': '6100FFF8',
     'labels': ['_main', 'L000'], 'text': 'dc.w\t$6100\n\tdc.w\tL001-*\t; bsr.w\tL001',
     'mnemonic': 'bsr.w', 'operands': [{'mode': 'branch', 'value': -8, 'target': 4,
                                        'words': [12]}],
     'flow': 'call', 'targets': [4]},
    {'kind': 'line', 'type': 'code', 'offset': 14, 'length': 6, 'bytes': '4EB900000000',
     'text': 'jsr\t_ROM_CALL_1A9', 'mnemonic': 'jsr',
     'operands': [{'mode': 'absl', 'value': 0, 'words': [16, 18]}],
     'flow': 'call', 'refs': [{'site': 16, 'table': 'romcall', 'name': '_ROM_CALL_1A9'}]},
    {'kind': 'line', 'type': 'code', 'offset': 20, 'length': 4, 'bytes': '30310000',
     'text': 'move.w\t0(a1,d0.w),d0', 'mnemonic': 'move.w',
     'operands': [{'mode': 'index', 'reg': 1, 'index': {'reg': 'd0', 'size': 'w'}, 'value': 0,
                   'words': [22]}, {'mode': 'dn', 'reg': 0}],
     'flow': 'next'},
    {'kind': 'line', 'type': 'illegal', 'offset': 24, 'length': 2, 'bytes': '4AFC',
     'text': 'dc.w\t$4AFC\t; Illegal', 'mnemonic': 'dc.w', 'flow': 'next'},
]
TABLES = [
    {'kind': 'label', 'offset': 4, 'name': '_comment'},
    {'kind': 'label', 'offset': 10, 'name': '_main'},
    {'kind': 'label', 'offset': 10, 'name': 'L000'},
    {'kind': 'header', 'signature': '68kP', 'library': False, 'comment': 4, 'main': 10,
     'exit': 0, 'calculators': 3, 'bss_table': False, 'export_table': False, 'libraries': 0},
    {'kind': 'romcall', 'number': 425, 'name': '_ROM_CALL_1A9', 'sites': [16]},
    {'kind': 'reloc', 'site': 30, 'target': 10, 'name': '_main'},
    {'kind': 'hidden', 'from': 0, 'to': 4},
    {'kind': 'hidden', 'from': 26, 'to': 29},
    {'kind': 'a_kind_of_a_later_version', 'value': 1},
]


class RecordsTest(unittest.TestCase):
    def test_sample_records(self):
        r = dl.parse_records(sample(FORMAT, *LINES, *TABLES, SUMMARY))
        self.assertEqual([(l.type, l.offset, l.end) for l in r.lines],
                         [('data', 4, 10), ('code', 10, 14), ('code', 14, 20), ('code', 20, 24),
                          ('illegal', 24, 26)])
        string, call, rom, index, illegal = r.lines
        self.assertEqual((string.bytes, string.string, string.directive, string.labels),
                         (b'Hello\0', True, 'dc.b', ['_comment']))
        self.assertIs(r.line_at[10], call)
        self.assertEqual((call.mnemonic, call.flow, call.targets, call.labels),
                         ('bsr.w', 'call', [4], ['_main', 'L000']))
        self.assertEqual(call.statements, ['dc.w\t$6100', 'dc.w\tL001-*'])
        self.assertEqual(illegal.statements, ['dc.w\t$4AFC'])
        op = call.operands[0]
        self.assertEqual((op.mode, op.value, op.target, op.words, op.ref, op.reg),
                         ('branch', -8, 4, [12], None, None))
        self.assertEqual((rom.operands[0].ref.table, rom.operands[0].ref.name, rom.refs[0].site),
                         ('romcall', '_ROM_CALL_1A9', 16))
        self.assertEqual((rom.targets, rom.indirect), ([], False))
        self.assertEqual((index.operands[0].index.reg, index.operands[0].index.size), ('d0', 'w'))
        self.assertEqual((illegal.is_code, illegal.operands, string.is_code), (True, [], False))
        self.assertEqual(r.label_offsets(), {'_comment': 4, '_main': 10, 'L000': 10})
        self.assertEqual(r.bytes_of('data'), set(range(4, 10)))
        self.assertEqual(r.bytes_of('code', 'illegal'), set(range(10, 26)))
        self.assertEqual((r.header.main, r.header.library), (10, False))
        self.assertEqual([(c.number, c.sites) for c in r.romcalls], [(425, [16])])
        self.assertEqual([(x.site, x.target) for x in r.relocs], [(30, 10)])
        self.assertEqual([(h.__dict__['from'], h.to) for h in r.hidden], [(0, 4), (26, 29)])
        self.assertEqual((r.imports, r.exports, r.bss_size, r.db92), ([], [], None, None))
        self.assertEqual(r.warnings, ['There might have been at least one error.'])
        self.assertEqual((r.summary.name, r.summary.lines), ('tiny', 3))

    def test_records_that_cannot_be_read(self):
        cases = [
            ('a later major version', sample({'kind': 'format', 'version': 2}, SUMMARY),
             r'format version 2, and these commands read version 1 only'),
            ('a version that is no number', sample({'kind': 'format', 'version': 'new'}),
             r'format version new'),
            ('no format first', sample(LINES[0], FORMAT, SUMMARY),
             r'do not start with their format version'),
            ('cut before the summary', sample(FORMAT, *LINES), r'end before their summary'),
            ('a line cut short', sample(FORMAT, *LINES)[:-20], r'records line 6 is no JSON'),
            ('no kind', sample(FORMAT, {'offset': 1}, SUMMARY), r'records line 2 has no kind'),
            ('a line without its offset', sample(FORMAT, {'kind': 'line', 'type': 'code'},
                                                 SUMMARY), r'records line 2: a line object'),
            ('after the summary', sample(FORMAT, SUMMARY, LINES[0]), r'line 3 follows the summary'),
            ('nothing', '', r'wrote no records'),
        ]
        for name, text, message in cases:
            with self.subTest(name), self.assertRaisesRegex(dl.RecordsError, message):
                dl.parse_records(text)

    def test_a_later_minor_version_is_read(self):
        r = dl.parse_records(sample({'kind': 'format', 'version': '1.4'}, SUMMARY))
        self.assertEqual((r.version, r.lines), ('1.4', []))


class TablesUseTest(unittest.TestCase):
    def test_stored_references_of_every_table(self):
        # a site given twice belongs to the first table: import, romcall,
        # ramcall, reloc, bss
        r = dl.parse_records(sample(
            FORMAT,
            {'kind': 'import', 'library': 0, 'function': 2, 'name': 'lib@0002',
             'sites': [40, 50]},
            {'kind': 'romcall', 'number': 18, 'name': '_ROM_CALL_012', 'sites': [50, 60]},
            {'kind': 'ramcall', 'number': 0x8003, 'word': True, 'name': '_RAM_CALL_003',
             'sites': [70]},
            {'kind': 'ramcall', 'number': 5, 'word': False, 'name': '_RAM_CALL_005',
             'sites': [80, 70]},
            {'kind': 'ramcall', 'number': 6, 'name': '_RAM_CALL_006', 'sites': [84]},
            {'kind': 'reloc', 'site': 60, 'target': 10, 'name': '_main'},
            {'kind': 'reloc', 'site': 90, 'target': 10, 'name': '_main'},
            {'kind': 'bss', 'site': 100, 'offset': 8, 'name': 'BSS0008'},
            {'kind': 'bss', 'site': 40, 'offset': 0, 'name': 'BSS0000'},
            SUMMARY))
        refs = dl.stored_references(r)
        self.assertEqual({site: (x.site, x.name, x.width, x.table) for site, x in refs.items()},
                         {40: (40, 'lib@0002', 4, 'import'), 50: (50, 'lib@0002', 4, 'import'),
                          60: (60, '_ROM_CALL_012', 4, 'romcall'),
                          70: (70, '_RAM_CALL_003', 2, 'ramcall'),
                          80: (80, '_RAM_CALL_005', 4, 'ramcall'),
                          84: (84, '_RAM_CALL_006', 4, 'ramcall'),
                          90: (90, '_main', 4, 'reloc'), 100: (100, 'BSS0008', 4, 'bss')})
        self.assertEqual(dl.stored_references(dl.Tables()), {})

    def test_db92_pieces(self):
        # The block at 20 before main at 28: the displacement of the variable
        # table from the block, of the label table from the block + 2. A
        # label entry: displacement, length (itself and the name field),
        # name; a variable entry has its type byte before the name.
        def program(vars_at, labs_at, labels, variables):
            d = bytearray(64)
            d[20:22] = ((vars_at - 20) & 0xFFFF).to_bytes(2, 'big')
            d[22:24] = ((labs_at - 22) & 0xFFFF).to_bytes(2, 'big')
            d[24:28] = b'dinf'
            t = dl.Tables()
            t.db92 = SimpleNamespace(block=20)
            for entries, at, head, out, kind in (
                    (labels, labs_at, 2, t.db92_labels, 'labels'),
                    (variables, vars_at, 3, t.db92_variables, 'variables')):
                if at:
                    setattr(t.db92, kind, at)
                for name, field in entries:
                    n = head + len(field)
                    d[at:at + 2] = (0x100 - at).to_bytes(2, 'big')
                    d[at + 2:at + 4] = n.to_bytes(2, 'big')
                    d[at + 2 + head:at + 2 + n] = field
                    out.append(SimpleNamespace(entry=at, length=n + 2, target=0x100, name=name))
                    at += n + 2
                if at:
                    setattr(t.db92, kind + '_end', at)
            return t, bytes(d)

        def pieces(t, d):
            return [(p.offset, p.length, p.kind, p.entry and p.entry.name, p.variables)
                    for p in dl.db92_pieces(t)]

        block = (20, 8, 'block', None, None)
        cases = [
            ('two tables', program(40, 30, [('ab', b'ab\0')], [('x', b'x\0\0')]),
             [block, (30, 7, 'label', 'ab', False), (37, 2, 'end', None, False),
              (40, 8, 'variable', 'x', True), (48, 2, 'end', None, True)]),
            ('two labels, no variable', program(50, 30, [('a', b'a\0'), ('b', b'b')], []),
             [block, (30, 6, 'label', 'a', False), (36, 5, 'label', 'b', False),
              (41, 2, 'end', None, False), (50, 2, 'end', None, True)]),
            ('no label table', program(40, 0, [], [('v', b'v\0')]),
             [block, (40, 7, 'variable', 'v', True), (47, 2, 'end', None, True)]),
            ('neither table', program(0, 0, [], []), [block]),
        ]
        for name, (t, d), expected in cases:
            with self.subTest(name):
                self.assertEqual(pieces(t, d), expected)
        self.assertEqual(dl.db92_pieces(dl.Tables()), [])


@needs_doorstep
class DoorstepRunTest(Scratch):
    def records(self, name, info=None):
        run = dl.run_doorstep(DOORSTEP, os.path.join(EXAMPLES, name + '.89z'),
                              os.path.join(EXAMPLES, info or name + '.nfo'))
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        return run.records

    def test_a_string_line_ends_where_the_next_line_starts(self):
        # "Hello example",0 at $32: 13 characters and the 0, up to _main at
        # $40, whose first byte is code and not data.
        r = self.records('hello')
        line = r.line_at[0x32]
        self.assertEqual((line.string, line.length, line.end, line.bytes),
                         (True, 14, 0x40, b'Hello example\0'))
        self.assertEqual(r.line_at[0x40].labels, ['_main'])
        self.assertIn(0x40, r.bytes_of('code'))
        self.assertNotIn(0x40, r.bytes_of('data'))

    def test_every_byte_of_the_examples_listed_once(self):
        for name in ('hello', 'mathlib', 'usemath'):
            with self.subTest(name):
                r = self.records(name)
                data = dl.read_varfile(os.path.join(EXAMPLES, name + '.89z')).data
                code, listed = r.bytes_of('code', 'illegal'), r.bytes_of('data')
                self.assertFalse(code & listed)
                self.assertEqual(len(code) + len(listed), sum(l.length for l in r.lines))
                for line in r.lines:
                    self.assertEqual(line.bytes, data[line.offset:line.end], line)
                self.assertEqual((r.summary.lines, r.summary.labels, r.summary.size),
                                 (len(r.lines), len(r.labels), len(data)))

    def test_the_tables_read_here_as_doorstep_reads_them(self):
        def plain(items):
            return [dict(vars(i), kind=None) for i in items]

        # mathlib's DB92 variable made a word variable (type 1); usemath's BSS
        # area of 16 bytes made 64 KB larger (the high word of its size)
        mathlib = dl.read_varfile(os.path.join(EXAMPLES, 'mathlib.89z'))
        entry = self.records('mathlib').db92_variables[0].entry
        changed = bytearray(mathlib.data)
        changed[entry + 4] = 1
        self.write('wordvar.89z', dl.VarFile(bytes(changed), 'mathlib').to_bytes())
        usemath = dl.read_varfile(os.path.join(EXAMPLES, 'usemath.89z'))
        at = usemath.data.index(bytes.fromhex('00000010' '0086' '00A2' '0000'))
        changed = bytearray(usemath.data)
        changed[at + 1] = 1
        self.write('bigbss.89z', dl.VarFile(bytes(changed), 'usemath').to_bytes())
        for name in ('wordvar', 'bigbss'):
            self.write(name + '.nfo', '')
        for name, path in (('hello', EXAMPLES), ('mathlib', EXAMPLES), ('usemath', EXAMPLES),
                           ('wordvar', self.dir.name), ('bigbss', self.dir.name)):
            with self.subTest(name):
                run = dl.run_doorstep(DOORSTEP, os.path.join(path, name + '.89z'),
                                      os.path.join(path, name + '.nfo'))
                r = run.records
                var = dl.read_varfile(os.path.join(path, name + '.89z'))
                t = dl.read_tables(var.data, var.name)
                header = dict(vars(r.header))
                del header['kind']
                self.assertEqual(vars(t.header), header)
                for attribute in ('libraries', 'imports', 'romcalls', 'ramcalls', 'bss',
                                  'exports', 'db92_labels', 'db92_variables'):
                    self.assertEqual(plain(getattr(t, attribute)),
                                     plain(getattr(r, attribute)), attribute)
                self.assertEqual([(x.site, x.target) for x in t.relocs],
                                 [(x.site, x.target) for x in r.relocs])
                for attribute, field in (('bss_size', 'size'), ('db92', 'block')):
                    mine, theirs = getattr(t, attribute), getattr(r, attribute)
                    self.assertEqual(mine and getattr(mine, field),
                                     theirs and getattr(theirs, field), attribute)

    def test_what_the_tables_give_from_the_records_as_from_the_file(self):
        # the stored references and the DB92 pieces, from doorstep's records
        # and from read_tables, which names no relocation
        for name in ('hello', 'mathlib', 'usemath'):
            with self.subTest(name):
                r = self.records(name)
                var = dl.read_varfile(os.path.join(EXAMPLES, name + '.89z'))
                t = dl.read_tables(var.data, var.name)
                mine, theirs = dl.stored_references(t), dl.stored_references(r)
                self.assertEqual({s: (x.width, x.table) for s, x in mine.items()},
                                 {s: (x.width, x.table) for s, x in theirs.items()})
                for s, x in theirs.items():
                    self.assertEqual(mine[s].name, None if x.table == 'reloc' else x.name)

                def plain(pieces):
                    return [(p.offset, p.length, p.kind, p.entry and p.entry.name)
                            for p in pieces]

                pieces = dl.db92_pieces(r)
                self.assertEqual(plain(dl.db92_pieces(t)), plain(pieces))
                # the pieces lie in the format's bytes, each table's one after
                # the other up to its word 0
                hidden = set()
                for h in r.hidden:
                    hidden.update(range(h.__dict__['from'], h.to))
                for p in pieces:
                    self.assertLessEqual(set(range(p.offset, p.offset + p.length)), hidden)
                for before, after in zip(pieces, pieces[1:]):
                    if before.kind in ('label', 'variable'):
                        self.assertEqual(before.offset + before.length, after.offset)
                for p in pieces:
                    if p.kind == 'end':
                        self.assertEqual(dl.word(var.data, p.offset), 0)
        self.assertEqual([p.kind for p in dl.db92_pieces(self.records('mathlib'))],
                         ['block', 'label', 'label', 'end', 'variable', 'end'])

    def test_damaged_tables_give_doorstep_message(self):
        var = dl.read_varfile(os.path.join(EXAMPLES, 'usemath.89z'))
        data = bytearray(var.data)
        # the RAM-call table's count word, made large
        at = next(i for i in range(dl.HEADER_SIZE, 100, 2) if dl.word(data, i) == 1 and
                  dl.word(data, i + 4) == 0x8001)
        data[at + 2:at + 4] = b'\x7F\xFF'
        path = self.write('damaged.89z', dl.VarFile(bytes(data), var.name).to_bytes())
        run = dl.run_doorstep(DOORSTEP, path)
        self.assertEqual((run.status, run.records), (1, None))
        with self.assertRaises(dl.TablesError) as caught:
            dl.read_tables(bytes(data), var.name)
        self.assertEqual(str(caught.exception), run.message)

    def test_failed_runs(self):
        not_doors = self.write('plain.89z', dl.VarFile(b'\0' * 40 + b'\xF3', 'plain').to_bytes())
        run = dl.run_doorstep(DOORSTEP, not_doors)
        self.assertEqual((run.status, run.records, run.ok, run.message, run.ram_error),
                         (1, None, False, 'Error : not a DoorsOS file.', False))
        quiet = dl.run_doorstep(DOORSTEP, os.path.join(EXAMPLES, 'hello.89z'), records=False)
        self.assertEqual((quiet.status, quiet.stdout, quiet.records), (0, '', None))

    def test_a_doorstep_without_records(self):
        old = self.write('doorstep', '#!/bin/sh\n'
                                     '[ "$1" = --help ] && { echo "usage: doorstep VARFILE"; '
                                     'exit 0; }\necho "Error on file openning."\nexit 1\n')
        os.chmod(old, 0o755)
        with self.assertRaisesRegex(dl.RecordsError, 'writes no records'):
            dl.run_doorstep(old, os.path.join(EXAMPLES, 'hello.89z'))


if __name__ == '__main__':
    unittest.main()
