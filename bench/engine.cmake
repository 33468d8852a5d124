zelca_bench(engine_bench engine_bench.cpp zelca_engine)
