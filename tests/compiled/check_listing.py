#!/usr/bin/env python3
"""Lists a packed program with doorstep and checks the run:

    check_listing.py DOORSTEP VARFILE INFOFILE [MAPFILE]

doorstep must end with status 0, print a whole listing (closed by "end") and
no warning that a reference of the DoorsOS tables was left unshown. With a
map file (given with the info file that names every function), every
function of the map must start an instruction line at its offset: the
packer and doorstep agree on where the code lies.

Exit status 0 when all holds, 1 when not, 77 when VARFILE is missing because
the cross compiler is not installed (the build then packs nothing).
"""

import os
import re
import subprocess
import sys

INSTRUCTION = re.compile(r'^\t\S.*; Offset : \$([0-9A-F]{4}) : ')


def main(argv):
    doorstep, varfile, infofile = argv[:3]
    mapfile = argv[3] if len(argv) > 3 else None
    if not os.path.exists(varfile):
        print(f'{varfile}: not built (no m68k-linux-gnu-gcc)')
        return 77
    run = subprocess.run([doorstep, varfile, infofile], capture_output=True)
    out = run.stdout.decode('latin-1')
    err = run.stderr.decode('latin-1')
    faults = []
    if run.returncode != 0:
        faults.append(f'status {run.returncode}: {err.strip().splitlines()[-1:]}')
    if not out.rstrip('\n').endswith('\tend'):
        faults.append('the listing does not end with "end"')
    if 'There might have been at least one error.' in err:
        faults.append('a reference of the DoorsOS tables was not shown')
    if mapfile:
        starts = {int(m.group(1), 16) for m in map(INSTRUCTION.match, out.splitlines()) if m}
        with open(mapfile) as f:
            for line in f:
                if line.startswith('#'):
                    continue
                kind, start, _, name = line.split()
                if kind == 'code' and int(start, 16) not in starts:
                    faults.append(f'function {name} at ${start}: no instruction listed there')
    for fault in faults:
        print(f'{os.path.basename(varfile)} with {os.path.basename(infofile)}: {fault}')
    if not faults:
        print(f'{os.path.basename(varfile)} with {os.path.basename(infofile)}: '
              f'{len(out.splitlines())} listing lines')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
