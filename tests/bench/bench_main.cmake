# The benchmarks' shared main is tested against benchmarks of its own.
if(TARGET bench_main_test)
  target_link_libraries(bench_main_test PRIVATE vtx_bench_support)
endif()
