#!/usr/bin/env python3
"""Tests of tools/doorspack on small assembly sources.

    doorspack_test.py DOORSPACK DOORSTEP WORKDIR

One source holds one reference of every kind the packer turns into a DoorsOS
table: a ROM call, a library import, a word and a longword RAM call, a
relocated address of data and one of code, two BSS references (a .bss object
and a common symbol, with an addend), an export, and a PC-relative call into
another section that the packer resolves itself. It is packed as a program
and as a library, with and without DB92 names. For each file the tables are
read back here, by a reader of the layout that shares nothing with the
packer, and compared with the offsets of the assembled labels (from objdump
and the map's section lines); then doorstep lists the file, and the listing
must show each reference by its name.

A second table holds objects that the DoorsOS format cannot express; each
must be refused with status 1, its message, and no file written.

Exit status 0 when every case holds, 1 otherwise, 77 without the GNU
assembler for the 68000.
"""

import os
import re
import shutil
import struct
import subprocess
import sys

AS = 'm68k-linux-gnu-as'
LD = 'm68k-linux-gnu-ld'
OBJDUMP = 'm68k-linux-gnu-objdump'

SOURCE = r"""
	.text
	.globl	_main
	.type	_main,@function
_main:
call_rom:
	jsr	romcall_0x1A9		| a body that starts with 0x4E
call_lib:
	jsr	otherlib__0x2
ram_word:
	move.w	#ramcall_0x3,%d0
ram_long:
	move.l	#ramcall_0x3,%d1
bss_ref:
	move.l	%d0,counter
common_ref:
	move.l	%d1,shared+2
data_ref:
	lea	table,%a0
pc_ref:
	bsr.w	helper
	rts
	.size	_main,.-_main

	.globl	tiny__0x0
	.type	tiny__0x0,@function
tiny__0x0:
	moveq	#1,%d0
	rts
	.size	tiny__0x0,.-tiny__0x0

	.section .text.helper,"ax",@progbits
	.type	helper,@function
helper:
	moveq	#2,%d0
	rts
	.size	helper,.-helper

	.data
	.type	table,@object
table:
	.long	helper
	.size	table,4

	.lcomm	counter,4
	.comm	shared,6,2
"""

# The expected references, as (label, distance to the stored reference).
REFS = {
    'rom': {0x1A9: [('call_rom', 2)]},
    'ram': {0x8003: [('ram_word', 2)], 0x0003: [('ram_long', 2)]},
    'lib': {'otherlib': {2: [('call_lib', 2)]}},
    'reloc': [('data_ref', 2), ('table', 0)],
    'bss': [('bss_ref', 2), ('common_ref', 2)],
}

# name, doorspack options, library, DB92 names
CONFIGS = [
    ('program', [], False, False),
    ('program-db92', ['--db92'], False, True),
    ('library-db92', ['--library', '--db92'], True, True),
]

# What the listing shows for the references, whatever the configuration.
LISTED = [
    r'\tjsr\t_ROM_CALL_1A9\t',
    r'\tjsr\totherlib@0002\t',
    r'\tmove\.w\t#_RAM_CALL_003,d0\t',
    r'\tmove\.l\t#_RAM_CALL_003,d1\t',
    r'\tmove\.l\td0,BSS0000\t',
    r'\tmove\.l\td1,BSS0006\t',
    r'\tlea\t\w+,a0\t',
    r'\tdc\.l\t\w+\t',
    r'\txdef\ttiny@0000',
    r'\tBSS\n\tds\.b\t0\nBSS0000\n\tds\.b\t6\nBSS0006\n\tds\.b\t4\n',
]
LISTED_DB92 = [r'\t dbl_add helper\n', r'\t dbv_add table,dbv_BYTE\n', r'\tlea\ttable,a0\t',
               r'\tdc\.l\thelper\t']

# name, source, options, message
REFUSED = [
    ('undefined', '\tjsr\tprintf\n', [], r'undefined symbol printf: not a ROM call'),
    ('pc-undefined', '\tbsr.w\tromcall_0x12\n', [],
     r'PC-relative reference \(R_68K_PC16\) to romcall_0x12, which lies outside'),
    ('pc-bss', '\tlea\tcounter(%pc),%a0\n\t.lcomm\tcounter,4\n', [],
     r'PC-relative reference to .* in the BSS area'),
    ('word-address', 'here:\tmove.w\there.w,%d0\n', [],
     r'R_68K_16 absolute reference to .*: DoorsOS relocates longwords only'),
    ('word-bss', '\tmove.w\tcounter.w,%d0\n\t.lcomm\tcounter,4\n', [],
     r'R_68K_16 reference to .* in the BSS area'),
    ('word-rom', '\tmove.w\t#romcall_0x5,%d0\n', [], r'only a RAM call may be stored in a word'),
    ('addend', '\tjsr\tromcall_0x1A9+4\n', [], r'romcall_0x1A9\+4: .* takes no addend'),
    ('ram-number', '\tmove.l\t#ramcall_0x4000,%d0\n', [], r'RAM call number 0x4000 is above'),
    ('long-libname', '\tjsr\tverylongname__0x1\n', [], r'library name verylongname has more'),
    ('own-import', '\tjsr\ttiny__0x3\n', [], r'names an export of this program that it does not'),
    ('export-gap', '\t.globl\ttiny__0x1\ntiny__0x1:\trts\n', [],
     r'exports are numbered without a gap: tiny__0x0 is missing'),
    ('long-branch', '\tbsr.l\telsewhere\n\t.section .text.b,"ax"\nelsewhere:\trts\n', [],
     r'a 68020 long branch \(opcode 61FF\)'),
    ('constructors', '\t.section .init_array,"aw"\n\t.long\t0\n', [],
     r'section \.init_array holds constructors'),
    ('db92-no-main', '\trts\n', ['--db92'], r'DB92 names need a main routine'),
    ('db92-main-inside', '\tnop\n_main:\trts\n', ['--db92'],
     r'DB92 names need _main at the start of its section'),
    ('bss-too-large', '\t.lcomm\tbig,70000\n', [], r'the BSS area holds 70000 bytes'),
    ('variable-name', '\trts\n', ['--name', 'much_too_long'], r"variable name 'much_too_long'"),
]


def words(data, at, n=1):
    return struct.unpack_from(f'>{n}H', data, at)


def read_tables(data):
    """The tables of DoorsOS program data, read by their layout: the header
    words, the library names, then imports, ROM calls, RAM calls,
    relocations, BSS and exports one after the other."""
    t = {'signature': data[4:8].decode(), 'comment': words(data, 10)[0],
         'main': words(data, 12)[0], 'exit': words(data, 14)[0]}
    has_bss, has_exports, _, nlibs = words(data, 20, 4)
    names = [data[28 + 10 * k:38 + 10 * k].split(b'\0')[0].decode() for k in range(nlibs)]
    at = 28 + 10 * nlibs

    def refs():
        nonlocal at
        out = []
        while True:
            (w,), at = words(data, at), at + 2
            if w == 0:
                return out
            out.append(w)

    def numbered(count):
        nonlocal at
        out = {}
        for _ in range(count):
            (n,), at = words(data, at), at + 2
            out[n] = refs()
        return out

    t['lib'] = {}
    for name in names:
        (count,), at = words(data, at), at + 2
        t['lib'][name] = numbered((count + 1) & 0xFFFF)
    for table in ('rom', 'ram'):
        (present,), at = words(data, at), at + 2
        t[table] = {}
        if present:
            (count,), at = words(data, at), at + 2
            t[table] = numbered((count + 1) & 0xFFFF)
    t['reloc'] = refs()
    if has_bss:
        t['bss_size'] = struct.unpack_from('>I', data, at)[0]
        at += 4
        t['bss'] = refs()
    if has_exports:
        (count,), at = words(data, at), at + 2
        t['exports'] = list(words(data, at, count))
        at += 2 * count
    t['tables_end'] = at
    t['branch'] = 2 + words(data, 2)[0]
    return t


def read_db92(data, main):
    """The DB92 label and variable tables found through the dinf block right
    before the main routine: {name: labelled offset} each."""
    if data[main - 4:main] != b'dinf':
        return None
    out = []
    for disp_at, skip in ((main - 6, 4), (main - 8, 5)):
        e = (disp_at + words(data, disp_at)[0]) & 0xFFFF
        names = {}
        while True:
            d, n = struct.unpack_from('>hH', data, e)
            if d == 0:
                break
            names[data[e + skip:e + n + 2].decode()] = (e + d) & 0xFFFF
            e += n + 2
        out.append(names)
    return out


def symbols(obj, mapfile):
    """Program offsets of every label of the object: its value in its
    section (objdump) plus the section's start in the program (the map)."""
    starts = {}
    with open(mapfile) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] == 'section':
                starts[parts[3]] = int(parts[1], 16)
    out = {}
    dump = subprocess.run([OBJDUMP, '-t', obj], capture_output=True, text=True, check=True)
    for line in dump.stdout.splitlines():
        m = re.match(r'([0-9a-f]{8}) .{7} (\S+)\t[0-9a-f]{8} (\S+)$', line)
        if m and m.group(2) in starts:
            out[m.group(3)] = starts[m.group(2)] + int(m.group(1), 16)
    return out


class Checker:
    def __init__(self):
        self.faults = 0

    def expect(self, what, got, want):
        if got != want:
            print(f'FAIL {what}: got {got!r}, expected {want!r}')
            self.faults += 1


def assemble(work, name, text):
    src = os.path.join(work, name + '.s')
    obj = os.path.join(work, name + '.o')
    with open(src, 'w') as f:
        f.write(text)
    subprocess.run([AS, '-m68000', src, '-o', obj], check=True)
    return obj


def check_config(c, work, doorspack, doorstep, config, obj):
    name, options, library, db92 = config
    out = os.path.join(work, name, 'tiny')
    run = subprocess.run([sys.executable, doorspack, *options, obj, out],
                         capture_output=True, text=True)
    c.expect(f'{name}: doorspack status ({run.stderr.strip()})', run.returncode, 0)
    if run.returncode:
        return
    with open(out + '.89z', 'rb') as f:
        var = f.read()
    length = words(var, 86)[0]
    data = var[88:88 + length]
    c.expect(f'{name}: file size', len(var), 88 + length + 2)
    c.expect(f'{name}: checksum', var[-2] | var[-1] << 8,
             (length >> 8) + (length & 0xFF) + sum(data) & 0xFFFF)
    c.expect(f'{name}: trailer', data[-3:], b'\0\0\xF3')
    sym = symbols(obj, out + '.map')
    t = read_tables(data)

    def at(refs):
        return sorted(sym[label] + k for label, k in refs)

    c.expect(f'{name}: signature', t['signature'], '68kL' if library else '68kP')
    c.expect(f'{name}: main', t['main'], sym['_main'])
    c.expect(f'{name}: ROM calls', t['rom'], {n: at(r) for n, r in REFS['rom'].items()})
    c.expect(f'{name}: RAM calls', t['ram'], {n: at(r) for n, r in REFS['ram'].items()})
    c.expect(f'{name}: imports', t['lib'],
             {lib: {n: at(r) for n, r in f.items()} for lib, f in REFS['lib'].items()})
    c.expect(f'{name}: relocations', t['reloc'], at(REFS['reloc']))
    c.expect(f'{name}: BSS references', t['bss'], at(REFS['bss']))
    c.expect(f'{name}: BSS size', t['bss_size'], 10)
    c.expect(f'{name}: exports', t['exports'], [sym['tiny__0x0']])
    # What the references hold: the relocated targets' offsets, the BSS
    # offsets (the common symbol after the 4 bytes of .bss, plus 2), a
    # displacement for the PC-relative call, 0 for what the kernel fills in.
    stored = {'data_ref': sym['table'], 'table': sym['helper'], 'bss_ref': 0,
              'common_ref': 6, 'call_rom': 0, 'call_lib': 0, 'ram_long': 0}
    for label, k in REFS['reloc'] + REFS['bss'] + [('call_rom', 2), ('call_lib', 2),
                                                   ('ram_long', 2)]:
        c.expect(f'{name}: longword at {label}+{k}',
                 struct.unpack_from('>I', data, sym[label] + k)[0], stored[label])
    c.expect(f'{name}: word RAM call', words(data, sym['ram_word'] + 2)[0], 0)
    c.expect(f'{name}: bsr.w displacement', words(data, sym['pc_ref'] + 2)[0],
             (sym['helper'] - sym['pc_ref'] - 2) & 0xFFFF)
    c.expect(f'{name}: branch to the start block', t['branch'], t['tables_end'])
    body = t['tables_end'] + (42 if library else 16)
    if not library:
        c.expect(f'{name}: first body byte is not 0x4E', data[body] != 0x4E, True)
    db = read_db92(data, t['main'])
    if db92:
        c.expect(f'{name}: DB92 labels', db and db[0],
                 {'_main': sym['_main'], 'tiny__0x0': sym['tiny__0x0'], 'helper': sym['helper']})
        c.expect(f'{name}: DB92 variables', db and db[1], {'table': sym['table']})
    else:
        c.expect(f'{name}: DB92 block', db, None)
        c.expect(f'{name}: body starts with the code', sym['_main'], body + 2)
    with open(out + '.map') as f:
        lines = [line.split() for line in f if not line.startswith('#')]
    c.expect(f'{name}: map', sorted(tuple(p) for p in lines if p[0] != 'section'),
             sorted([('code', f"{sym['_main']:04X}", f"{sym['tiny__0x0'] - sym['_main']:04X}",
                      '_main'),
                     ('code', f"{sym['tiny__0x0']:04X}", '0004', 'tiny__0x0'),
                     ('code', f"{sym['helper']:04X}", '0004', 'helper'),
                     ('data', f"{sym['table']:04X}", '0004', 'table'),
                     ('bss', '0000', '0004', 'counter'),
                     ('bss', '0004', '0006', 'shared')]))
    # The header's routines are traced anyway; an entry point there would
    # give _main a second label, which its DB92 name then replaces.
    with open(out + '.entries.nfo') as f:
        c.expect(f'{name}: entry points', f.read(),
                 ''.join(f'EntryPoint ={v:X}\n' for v in sorted(
                     [sym['tiny__0x0'], sym['helper']])))
    with open(out + '.nfo') as f:
        c.expect(f'{name}: empty info file', f.read(), '')
    run = subprocess.run([doorstep, out + '.89z', out + '.entries.nfo'], capture_output=True)
    listing = run.stdout.decode('latin-1')
    c.expect(f'{name}: doorstep status', run.returncode, 0)
    c.expect(f'{name}: doorstep warning', b'There might' in run.stderr, False)
    for pattern in LISTED + (LISTED_DB92 if db92 else []):
        c.expect(f'{name}: listing shows {pattern}', bool(re.search(pattern, listing)), True)


def main(argv):
    doorspack, doorstep, work = argv
    if not all(shutil.which(t) for t in (AS, LD, OBJDUMP)):
        print('the GNU binutils for m68k are not installed')
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    c = Checker()
    obj = assemble(work, 'tiny', SOURCE)
    for config in CONFIGS:
        check_config(c, work, doorspack, doorstep, config, obj)
    for name, text, options, message in REFUSED:
        if name == 'long-branch':  # bsr.l needs the 68020's assembler
            src = os.path.join(work, name + '.s')
            with open(src, 'w') as f:
                f.write('\t.text\n' + text)
            bad = os.path.join(work, name + '.o')
            subprocess.run([AS, '-m68020', src, '-o', bad], check=True)
        else:
            bad = assemble(work, name, '\t.text\n' + text)
        out = os.path.join(work, 'refused', name)
        run = subprocess.run([sys.executable, doorspack, '--name', 'tiny', *options, bad, out],
                             capture_output=True, text=True)
        c.expect(f'refused {name}: status', run.returncode, 1)
        c.expect(f'refused {name}: message {message!r} in {run.stderr.strip()!r}',
                 bool(re.search(message, run.stderr)), True)
        c.expect(f'refused {name}: no file written', os.path.exists(out + '.89z'), False)
    print(f'doorspack: {len(CONFIGS)} packed configurations and {len(REFUSED)} refused '
          f'objects checked, {c.faults} fault(s)')
    return 1 if c.faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
