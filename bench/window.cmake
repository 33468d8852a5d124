# The window backend: turning the screen into host pixels, and presenting
# into a real window (measured only when a display is available).
if(TARGET zelca_platform_sdl)
  zelca_bench(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp zelca_platform_sdl PkgConfig::SDL2)
  target_include_directories(window_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform/sdl)
endif()
