zelca_bench(engine_bench engine_bench.cpp zelca_engine)
if(TARGET zelca_atlas_core)
  zelca_bench(core_bench core_bench.cpp zelca_engine zelca_atlas_core Threads::Threads)
endif()
