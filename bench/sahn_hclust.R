# Times average-linkage clustering by fastcluster::hclust and stats::hclust
# on the matrix that bench_sahn wrote, for the comparison in that benchmark.
# Rscript sahn_hclust.R MATRIX.bin N REPEATS
# MATRIX.bin holds the n(n-1)/2 values of a dist object, as doubles in the
# machine's byte order. Prints one line per peer: its name, the fastest time
# of REPEATS runs in seconds and the sum of its merge heights; or its name
# and "missing" where it is not installed.
args <- commandArgs(trailingOnly = TRUE)
n <- as.integer(args[2])
repeats <- as.integer(args[3])
d <- readBin(args[1], "double", n * (n - 1) / 2, size = 8)
attr(d, "Size") <- n
attr(d, "Diag") <- FALSE
attr(d, "Upper") <- FALSE
class(d) <- "dist"

time_peer <- function(name, cluster) {
  fastest <- Inf
  for (r in seq_len(repeats)) {
    start <- Sys.time()
    tree <- cluster(d)
    fastest <- min(fastest, as.numeric(Sys.time() - start, units = "secs"))
  }
  cat(sprintf("%s %.6f %.17g\n", name, fastest, sum(tree$height)))
}

if (requireNamespace("fastcluster", quietly = TRUE)) {
  time_peer("fastcluster", function(d) fastcluster::hclust(d, method = "average"))
} else {
  cat("fastcluster missing\n")
}
time_peer("hclust", function(d) stats::hclust(d, method = "average"))
