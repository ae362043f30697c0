"""What a user might write instead: the same four lines, beside this script."""
import locale
import os
import sys
import time

locale.setlocale(locale.LC_TIME, "")
date = time.strftime("%m %d %Y")
clock = time.strftime("%H:%M:%S")
path = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "ZunDate.inc")
with open(path, "w", newline="", encoding="latin-1") as stamp:
    stamp.write("{- ZunDate.inc -}\r\nconst\r\n"
                f"  CompileDate = '{date}';\r\n  CompileTime = '{clock}';\r\n")
