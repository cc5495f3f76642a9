"""Unit tests of build-program: where the data-run labels go in a source,
and the truth of a tiny program assembled, packed and read back.

    python3 -m unittest test_build_program

Run from this folder (CTest does). The truth test is skipped without the
68000 assembler and objdump or without pyelftools (which doorspack needs).
"""

import os
import runpy
import shutil
import sys
import tempfile
import unittest
from types import SimpleNamespace

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
# The command as a module: its functions, without running it.
bp = SimpleNamespace(**runpy.run_path(os.path.join(HERE, 'build-program'),
                                      run_name='build_program'))

# Inline data after a call, with a bar inside its text and padding; a
# section of data between two pieces of the code section; a label on the
# line of its data.
SOURCE = """\
	.text
	.globl	_main
_main:	moveq	#1,%d0		| a label on the line of its instruction
	bsr.w	say
	.ascii	"a|b"		| a bar inside a text is no comment
	.byte	0
	.even
	rts
say:
	movea.l	(%sp)+,%a0
	addq.l	#4,%a0
	jmp	(%a0)
	.section .rodata
	.word	0x4E75
	.text
	lea	(table,%pc),%a0
	rts
table:	.word	0x4E71
"""

MARKED = """\
	.text
	.globl	_main
_main:	moveq	#1,%d0		| a label on the line of its instruction
	bsr.w	say
data.1:
	.ascii	"a|b"		| a bar inside a text is no comment
	.byte	0
	.even
code.2:
	rts
say:
	movea.l	(%sp)+,%a0
	addq.l	#4,%a0
	jmp	(%a0)
	.section .rodata
	.word	0x4E75
	.text
	lea	(table,%pc),%a0
	rts
data.3:
table:	.word	0x4E71
"""


def has_elftools():
    try:
        import elftools  # noqa: F401
        return True
    except ImportError:
        return False


class MarkTest(unittest.TestCase):
    def test_labels_where_data_runs_start_and_end(self):
        self.assertEqual(bp.mark(SOURCE), MARKED)

    def test_sources_without_data_in_code(self):
        # gcc's own lines: data in its data sections, an alignment after
        # an instruction, directives that hold no bytes.
        for source in ('\t.section\t.rodata.str1.1,"aMS",@progbits,1\n.LC0:\n\t.string\t"x"\n',
                       '\t.text\n\tjmp (%a0)\n\t.balignw 2,0x284c\n\t.type f,@function\n\trts\n',
                       '#NO_APP\n\t.data\n\t.long\t0\n\t.section\t.text.f,"ax",@progbits\n'
                       'f:\n\trts\n\t.size\tf, .-f\n'):
            with self.subTest(source=source):
                self.assertEqual(bp.mark(source), source)

    def test_gcc_jump_table(self):
        source = ('\t.section\t.text.act,"ax",@progbits\n\tjmp %pc@(2,%d0:w)\n'
                  '\t.balignw 2,0x284c\n.L4:\n\t.word .L6-.L4\n.L6:\n\trts\n')
        self.assertEqual(bp.mark(source),
                         '\t.section\t.text.act,"ax",@progbits\n\tjmp %pc@(2,%d0:w)\n'
                         '\t.balignw 2,0x284c\n.L4:\ndata.1:\n\t.word .L6-.L4\n.L6:\n'
                         'code.2:\n\trts\n')


@unittest.skipUnless(shutil.which('m68k-linux-gnu-as') and shutil.which('m68k-linux-gnu-objdump')
                     and has_elftools(), 'no 68000 assembler, objdump or pyelftools')
class TruthTest(unittest.TestCase):
    def test_tiny_program(self):
        with tempfile.TemporaryDirectory(prefix='build-program-test.') as d:
            source = os.path.join(d, 'tiny.s')
            with open(source, 'w') as f:
                f.write(SOURCE)
            base = os.path.join(d, 'tiny')
            self.assertEqual(bp.main(['--tools', 'm68k-linux-gnu-', '--doorspack',
                                      os.path.join(ROOT, 'tools', 'doorspack'), '--kind', 'hand',
                                      source, base]), 0)
            with open(base + '.truth') as f:
                truth = f.read()
        # A program's body starts at $38: the code section there (26
        # bytes), .rodata at $52. The text and its padding, $3E-$41; the
        # table, $50, and the word of .rodata after it, one range.
        self.assertEqual(truth, 'program tiny\nkind hand\n'
                         'insn 0038\ninsn 003A\ninsn 0042\ninsn 0044\ninsn 0046\ninsn 0048\n'
                         'insn 004A\ninsn 004E\n'
                         'data 003E 0042\ndata 0050 0054\n')


if __name__ == '__main__':
    unittest.main()
