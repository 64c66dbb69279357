# Archive reader: the unit test runs the packer, and a libFuzzer target (built
# with clang++, since the main build uses g++) reads mutated archives.

if(PKIO_FUZZ_MAKE_CORPUS)
  # Script mode: packs a few small directories into the seed corpus.
  file(REMOVE_RECURSE ${OUT})
  file(MAKE_DIRECTORY ${OUT})
  set(work ${OUT}/../pkio_fuzz_inputs)
  file(REMOVE_RECURSE ${work})
  file(WRITE ${work}/lines/a.txt "first\r\nsecond\r\n\r\nlast")
  file(WRITE ${work}/lines/sub/B.TXT "x")
  file(WRITE ${work}/lines/empty.txt "")
  string(REPEAT "ship shot gamma delta\n" 1800 text)
  file(WRITE ${work}/text/defs/long.txt "${text}")
  string(RANDOM LENGTH 33000 RANDOM_SEED 7 noise)
  file(WRITE ${work}/noise/noise.bin "${noise}")
  foreach(set lines text noise)
    execute_process(COMMAND ${VTXPACK} --prefix data ${work}/${set} ${OUT}/${set}.dat
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "vtxpack failed on ${set}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${work})
  return()
endif()

if(TARGET pkio_test)
  add_dependencies(pkio_test vtxpack vtx_data)
  target_compile_definitions(pkio_test PRIVATE VTXPACK_PATH="$<TARGET_FILE:vtxpack>")
endif()

find_program(VTX_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(VTX_FUZZ AND VTX_CLANGXX)
  set(fuzz_dir ${CMAKE_BINARY_DIR}/tests/platform)
  set(fuzz_bin ${fuzz_dir}/pkio_fuzz)
  set(fuzz_seeds ${fuzz_dir}/pkio_fuzz_seeds)
  set(fuzz_sources
    ${CMAKE_SOURCE_DIR}/tests/platform/pkio_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/platform/pkio.cpp
    ${CMAKE_SOURCE_DIR}/platform/pkio_format.cpp
    ${CMAKE_SOURCE_DIR}/platform/platform_log.cpp)
  add_custom_command(OUTPUT ${fuzz_bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${fuzz_dir}
    COMMAND ${VTX_CLANGXX} -std=c++17 -g -O1 -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${CMAKE_SOURCE_DIR} ${fuzz_sources} ${LZO_LDFLAGS} -o ${fuzz_bin}
    DEPENDS ${fuzz_sources} ${CMAKE_SOURCE_DIR}/platform/pkio.h
            ${CMAKE_SOURCE_DIR}/platform/pkio_format.h
    COMMAND_EXPAND_LISTS
    COMMENT "Building the archive reader fuzzer with clang")
  add_custom_command(OUTPUT ${fuzz_seeds}/lines.dat ${fuzz_seeds}/text.dat ${fuzz_seeds}/noise.dat
    COMMAND ${CMAKE_COMMAND} -DPKIO_FUZZ_MAKE_CORPUS=ON -DVTXPACK=$<TARGET_FILE:vtxpack>
            -DOUT=${fuzz_seeds} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS vtxpack ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Packing the archive fuzzer's seed corpus")
  add_custom_target(pkio_fuzz ALL DEPENDS ${fuzz_bin} ${fuzz_seeds}/lines.dat)
  # New inputs go to a fresh directory; the packed seeds stay as built.
  add_test(NAME pkio_fuzz
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && exec \"$2\" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \"$1\" \"$3\""
            sh ${fuzz_dir}/pkio_fuzz_corpus ${fuzz_bin} ${fuzz_seeds})
  set_tests_properties(pkio_fuzz PROPERTIES TIMEOUT 120)
endif()
