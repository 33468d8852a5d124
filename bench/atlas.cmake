if(TARGET zelca_atlas_core)
  zelca_bench(atlas_bench atlas_bench.cpp zelca_atlas_core zelca_engine)
endif()
