#!/usr/bin/env python3
"""selfdoc, but `play` loses the first key it is given; the real program is $KEY_LOST_SELFDOC."""
import os
import sys

selfdoc, arguments = os.environ["KEY_LOST_SELFDOC"], sys.argv[1:]
if arguments[:1] == ["play"] and "--keys" in arguments:
    at = arguments.index("--keys") + 1
    arguments[at] = " ".join(arguments[at].split()[2:])  # drops "wait:0 0xHHHH"
os.execv(selfdoc, [selfdoc, *arguments])
