"""Unit tests of tools/propose-score on a tiny program written by hand.

    python3 -m unittest test_propose_score

Run from this folder (CTest does). The records are doorstep's format written
out here, so no doorstep and no cross tools are needed.
"""

import contextlib
import io
import json
import os
import runpy
import sys
import tempfile
import unittest
from types import SimpleNamespace

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), 'tools')
sys.path.insert(0, TOOLS)
sys.dont_write_bytecode = True
# The command as a module: its functions, without running it.
ps = SimpleNamespace(**runpy.run_path(os.path.join(TOOLS, 'propose-score'),
                                      run_name='propose_score'))
import doorsteplib as dl  # noqa: E402

# A program of 20 bytes from $10: an instruction at $10 (4 bytes), $14 and
# $16; data $18-$1E (a table); an instruction at $1E, $20 and $22.
TRUTH = """program tiny
kind hand
# the assembler's instructions
insn 0010
insn 0014
insn 0016
insn 001E
insn 0020
insn 0022
data 0018 001E
"""


def records(*lines):
    """Records text: the format line, the given (type, offset, length)
    lines and the summary."""
    rows = [{'kind': 'format', 'version': dl.FORMAT_VERSION}]
    rows += [{'kind': 'line', 'type': t, 'offset': o, 'length': n} for t, o, n in lines]
    rows.append({'kind': 'summary', 'size': 0x24, 'name': 'tiny', 'signature': '68kP',
                 'lines': len(lines), 'labels': 0})
    return dl.parse_records('\n'.join(json.dumps(r) for r in rows) + '\n')


class TruthTest(unittest.TestCase):
    def test_read(self):
        t = ps.read_truth(TRUTH)
        self.assertEqual((t.name, t.kind, sorted(t.insns), t.data),
                         ('tiny', 'hand', [0x10, 0x14, 0x16, 0x1E, 0x20, 0x22], [(0x18, 0x1E)]))
        self.assertEqual([o for o in range(0x16, 0x20) if t.in_data(o)],
                         [0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D])

    def test_lines_that_are_no_truth(self):
        for text in ('program a\nkind hand\ninsn 12 13\n', 'program a\nkind hand\ninsn zz\n',
                     'program a\nkind hand\ndata 10\n', 'program a\nkind hand\nlabel 10\n',
                     'kind hand\ninsn 10\n', 'program a\ninsn 10\n'):
            with self.subTest(text=text), self.assertRaises(ps.TruthError):
                ps.read_truth(text)


class ScoreTest(unittest.TestCase):
    truth = ps.read_truth(TRUTH)

    # (what the listing is, its lines, found, instruction lines, in data)
    CASES = [
        ('all found, the table as data',
         [('code', 0x10, 4), ('code', 0x14, 2), ('code', 0x16, 2), ('data', 0x18, 6),
          ('code', 0x1E, 2), ('code', 0x20, 2), ('code', 0x22, 2)], 6, 6, 0),
        ('the end not reached: data',
         [('code', 0x10, 4), ('code', 0x14, 2), ('code', 0x16, 2), ('data', 0x18, 12)],
          3, 3, 0),
        ('the table traced: two lines in data, one of them an illegal word, and a '
         'line that ends in data is not counted as in it',
         [('code', 0x10, 4), ('code', 0x14, 2), ('code', 0x16, 4), ('code', 0x1A, 2),
          ('illegal', 0x1C, 2), ('code', 0x1E, 2), ('code', 0x20, 2), ('code', 0x22, 2)],
          6, 8, 2),
        ('out of step: lines inside instructions are neither found nor data',
         [('data', 0x10, 2), ('code', 0x12, 4), ('code', 0x16, 2), ('data', 0x18, 6),
          ('code', 0x1E, 6)], 2, 3, 0),
        ('an illegal word where an instruction starts is not found',
         [('illegal', 0x10, 2), ('data', 0x12, 18)], 0, 1, 0),
    ]

    def test_listings(self):
        for what, lines, found, code, in_data in self.CASES:
            with self.subTest(what):
                s = ps.score_records(records(*lines), self.truth)
                self.assertEqual((s.found, s.insns, s.lines, s.data, s.ram, s.failed),
                                 (found, 6, code, in_data, False, None))

    def test_runs_that_list_nothing(self):
        ram = dl.Run(1, '', 'Got from .nfo : StopPoint at $0018\nErreur : RAM call should be WORD.\n')
        s = ps.score_run(ram, self.truth)
        self.assertEqual((s.found, s.insns, s.lines, s.data, s.ram, s.failed),
                         (0, 6, 0, 0, True, None))
        cut = dl.Run(1, 'Error on file openning.\n', '')
        s = ps.score_run(cut, self.truth)
        self.assertEqual((s.ram, s.failed), (False, 'Error on file openning.'))


class ProposalTest(unittest.TestCase):
    def test_records_added(self):
        first = 'EntryPoint =1E\nStopPoint =18\n'
        # Records as doorstep reads them: the same records in another order
        # or spelling add nothing; a record that doorstep does not take is
        # no record.
        for again, added in (('StopPoint =18\nEntryPoint =1E\n', []),
                             ('EntryPoint = 0x1e\nStopPoint =18\n', []),
                             (first + 'EntryPoint=20\n', []),
                             (first + 'EntryPoint =20\n', [('EntryPoint', 0x20)]),
                             ('', [])):
            with self.subTest(again=again):
                self.assertEqual(ps.added_records(first, again), added)
        p = ps.Proposal('EntryPoint =1E\nStopPoint =18\nEntryPoint =20\n', 0, [])
        self.assertEqual((p.entries, p.stops), (2, 1))


class TableTest(unittest.TestCase):
    def test_rows_and_totals(self):
        def score(found, insns, data=0, lines=0, ram=False):
            return ps.Score(found, insns, data, lines, ram)
        rows = [
            ps.Row('one', 'hand', score(3, 6, 2, 8), score(6, 6, 0, 6),
                   ps.Proposal('EntryPoint =1E\nStopPoint =18\n', 0, [])),
            ps.Row('two', 'compiled', score(0, 4, ram=True), score(4, 4, 0, 4),
                   ps.Proposal('StopPoint =30\n', 0, [('EntryPoint', 0x40)]), score(4, 4, 0, 4)),
            ps.Row('three', 'hand', score(1, 2, 0, 1), score(0, 2, ram=True),
                   ps.Proposal('', 1, None)),
        ]
        want = (
            'program         kind      insns  found empty  found proposed  data empty'
            '  data proposed      RAM    records  fixed  found by hand  data by hand\n'
            'one             hand          6      3 50.0%        6 100.0%     2 25.0%'
            '         0 0.0%   no->no      1E 1S    yes\n'
            'two             compiled      4          RAM        4 100.0%         RAM'
            '         0 0.0%  yes->no      0E 1S  no +1       4 100.0%        0 0.0%\n'
            'three           hand          2      1 50.0%             RAM      0 0.0%'
            '            RAM  no->yes  0E 0S st1      -\n'
            'total hand                    8      4 50.0%         6 75.0%     2 22.2%'
            '         0 0.0%     0->1               1/2\n'
            'total compiled                4       0 0.0%        4 100.0%         0 -'
            '         0 0.0%     1->0               0/1       4 100.0%        0 0.0%\n'
            'total                        12      4 33.3%        10 83.3%     2 22.2%'
            '         0 0.0%     1->1               1/3       4 100.0%        0 0.0%\n')
        self.assertEqual(ps.table(rows, with_hand=True), want)


class CommandTest(unittest.TestCase):
    def test_programs_that_cannot_be_scored(self):
        with tempfile.TemporaryDirectory(prefix='propose-score-test.') as d:
            bad = os.path.join(d, 'bad')
            with open(bad + '.truth', 'w') as f:
                f.write('program bad\nkind hand\ninsn 1O\n')
            alone = os.path.join(d, 'alone')
            with open(alone + '.truth', 'w') as f:
                f.write(TRUTH)
            for args, said in (([os.path.join(d, 'none')], f'{d}/none.truth: No such file'),
                               ([bad + '.89z'], f'{bad}.truth: line 3 is no truth line'),
                               ([alone + '.truth'], f'{alone}.89z: no such file')):
                with self.subTest(args=args):
                    err = io.StringIO()
                    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
                        status = ps.main(['--doorstep', '/bin/false', '--proposer', 'true', *args])
                    self.assertEqual(status, 2)
                    self.assertTrue(err.getvalue().startswith('propose-score: ' + said),
                                    err.getvalue())


if __name__ == '__main__':
    unittest.main()
