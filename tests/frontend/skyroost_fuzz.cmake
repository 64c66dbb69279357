# libFuzzer target over the online protocol's parsers (built with clang++, as
# the archive fuzzer is); its seeds are the payloads of the unit tests.
find_program(VTX_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(VTX_FUZZ AND VTX_CLANGXX)
  set(sk_dir ${CMAKE_BINARY_DIR}/tests/frontend)
  set(sk_bin ${sk_dir}/skyroost_fuzz)
  set(sk_seeds ${sk_dir}/skyroost_fuzz_seeds)
  set(sk_sources
    ${CMAKE_SOURCE_DIR}/tests/frontend/skyroost_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/frontend/skyroost_codec.cpp
    ${CMAKE_SOURCE_DIR}/platform/tether_frame.cpp)
  add_custom_command(OUTPUT ${sk_bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sk_dir}
    COMMAND ${VTX_CLANGXX} -std=c++17 -g -O1 -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${CMAKE_SOURCE_DIR} ${sk_sources} -o ${sk_bin}
    DEPENDS ${sk_sources} ${CMAKE_SOURCE_DIR}/frontend/skyroost_codec.h
            ${CMAKE_SOURCE_DIR}/platform/tether_frame.h
    COMMENT "Building the online protocol fuzzer with clang")
  add_executable(skyroost_fuzz_seeds ${CMAKE_SOURCE_DIR}/tests/frontend/skyroost_fuzz_seeds_main.cpp
    ${CMAKE_SOURCE_DIR}/platform/tether_frame.cpp)
  target_include_directories(skyroost_fuzz_seeds PRIVATE ${CMAKE_SOURCE_DIR})
  add_custom_command(OUTPUT ${sk_seeds}/seed0
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${sk_seeds}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sk_seeds}
    COMMAND skyroost_fuzz_seeds ${sk_seeds}
    DEPENDS skyroost_fuzz_seeds
    COMMENT "Writing the online protocol fuzzer's seed corpus")
  add_custom_target(skyroost_fuzz ALL DEPENDS ${sk_bin} ${sk_seeds}/seed0)
  add_test(NAME skyroost_fuzz
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && exec \"$2\" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \"$1\" \"$3\""
            sh ${sk_dir}/skyroost_fuzz_corpus ${sk_bin} ${sk_seeds})
  set_tests_properties(skyroost_fuzz PROPERTIES TIMEOUT 120)
endif()
