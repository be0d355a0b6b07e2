# Times scipy.linalg.eigh with subset_by_index on the similarity matrix that
# bench_eigen wrote, for the comparison in that benchmark: the k largest
# eigenvalues and their vectors, from the lower triangle.
#   python3 eigen_scipy.py MATRIX.qmx K
# Prints the time of the decomposition in seconds, and the k eigenvalues, on
# one line; "no-scipy" where SciPy is missing.
import sys
import time

try:
    import numpy as np
    import scipy.linalg
except ImportError:
    print("no-scipy")
    sys.exit(0)

path, k = sys.argv[1], int(sys.argv[2])
with open(path, "rb") as f:
    lines = f.read().split(b"\n")
body = 0
while lines[body][:1] in (b'"', b"'", b";", b"`"):
    body += 1
n = int(lines[body].split()[1])
values = np.array(b" ".join(lines[body + 1:]).replace(b",", b" ").split(), dtype=float)
a = np.zeros((n, n))
a[np.tril_indices(n)] = values[: n * (n + 1) // 2]
start = time.perf_counter()
w, v = scipy.linalg.eigh(a, lower=True, subset_by_index=[n - k, n - 1])
seconds = time.perf_counter() - start
print("%.6f" % seconds, " ".join("%.15g" % x for x in w[::-1]))
