if(TARGET zelca_atlas_core)
  zelca_bench(atlas_bench atlas_bench.cpp zelca_atlas_core zelca_engine)
  # The whole atlas is timed as the program runs it.
  target_compile_definitions(atlas_bench PRIVATE ZELCA_ATLAS_EXE="$<TARGET_FILE:zelca-atlas>")
  add_dependencies(atlas_bench zelca-atlas)
endif()
