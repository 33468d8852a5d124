zelca_bench(engine_bench engine_bench.cpp zelca_engine)
zelca_bench(core_bench core_bench.cpp zelca_engine Threads::Threads)
