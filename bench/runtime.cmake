zelca_bench(runtime_bench runtime_bench.cpp zelca_int1_3)
