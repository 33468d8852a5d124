zelca_bench(soak_bench soak_bench.cpp zelca_app)
