# libFuzzer targets of the data-file loaders. Every tests/**/NAME_fuzz.cpp
# without a NAME_fuzz.cmake of its own (as tests/platform/pkio_fuzz.cmake)
# becomes NAME_fuzz. They are built with clang in a sub-build of this tree
# (VTX_FUZZ_BUILD: the subsystem libraries again, instrumented for coverage,
# ASan and UBSan) and each runs for a few seconds as a test, seeded from the
# sample data and from the kept inputs in tests/fixtures/fuzz/NAME/.

# Seeds per target: files under data/; "a+b" joins text files with a "%%"
# line (targets that read several files split their input there).
set(VTX_FUZZ_SEEDS_ini_file
  data/defs/Hero.txt data/defs/sound_full.txt data/defs/weapon.txt
  data/level/sample/sample_b.txt data/fonts/font_sml.txt data/effects_demo/shots.txt)
set(VTX_FUZZ_SEEDS_tile_map
  data/level/sample/main_tiles.txt+data/level/sample/main_map.txt
  data/level/sample/back_tiles.txt+data/level/sample/back_map.txt
  data/effects_demo/tiles.txt+data/effects_demo/map.txt)
set(VTX_FUZZ_SEEDS_behavior data/level/sample/sample_b.txt data/level/scene/scene_b.txt)
set(VTX_FUZZ_SEEDS_path data/level/sample/sample_p.txt data/level/scene/scene_p.txt)
set(VTX_FUZZ_SEEDS_enemy_type data/level/sample/sample_e.txt data/level/scene/scene_e.txt)
set(VTX_FUZZ_SEEDS_enemy_files
  data/level/sample/sample_e.txt+data/level/scene/scene_e.txt
  data/level/scene/scene_e.txt+data/level/sample/sample_e.txt)
set(VTX_FUZZ_SEEDS_effects
  data/effects_demo/particles.txt+data/effects_demo/emitors.txt+data/effects_demo/explosions.txt+data/effects_demo/shots.txt
  data/level/scene/scene_pt.txt+data/effects_demo/emitors.txt+data/level/scene/scene_x.txt+data/level/scene/scene_s.txt)
set(VTX_FUZZ_SEEDS_weapon data/defs/weapon.txt)
set(VTX_FUZZ_SEEDS_hero_model data/defs/hero_model.txt)
set(VTX_FUZZ_SEEDS_shop_item_type data/defs/item.txt)
set(VTX_FUZZ_SEEDS_external_text data/defs/text_en.txt)
set(VTX_FUZZ_SEEDS_bitmap_font
  data/fonts/font_sml.txt data/fonts/font_big.txt data/fonts/font_mgb.txt data/fonts/font_shop.txt)
set(VTX_FUZZ_SEEDS_texture
  data/level/scene/scene_gun.bmp data/level/scene/scene_spark.bmp data/hero/wingline.tga
  data/hero/special/maul.tga tests/fixtures/images/blocks.jpg)
set(VTX_FUZZ_SEEDS_bass
  data/sounds/menu.wav data/sounds/pickup.wav tests/fixtures/effects/blip.wav
  "data/music/krvtx - drumvortex.ogg")
set(VTX_FUZZ_SEEDS_level_file
  data/level/sample/lvl.txt data/level/title/lvl.txt data/level/canyon/lvl.txt)
# The settings file has no sample in data/; its seed is the kept input
# tests/fixtures/fuzz/settings_fuzz/game.cfg.
set(VTX_FUZZ_SEEDS_settings)
# Seconds each target runs in the test command.
set(VTX_FUZZ_SECONDS 8)

# The fuzz sources of this mechanism: those with a NAME_fuzz.cmake of their own
# beside them (the archive's, the online protocol's) are built by that file.
function(vtx_fuzz_sources out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_fuzz.cpp)
  set(mine)
  foreach(src ${all})
    string(REGEX REPLACE "\\.cpp$" ".cmake" rules ${src})
    if(NOT EXISTS ${rules})
      list(APPEND mine ${src})
    endif()
  endforeach()
  set(${out} ${mine} PARENT_SCOPE)
endfunction()

if(VTX_FUZZ_BUILD)
  vtx_fuzz_sources(fuzz_sources)
  # The set-up in three parts, one per layer; a target links the layer its
  # folder mirrors, the layers below it and the set-up parts up to that layer.
  set(fuzz_support ${CMAKE_SOURCE_DIR}/tests/support/fuzz)
  add_library(vtx_fuzz_platform OBJECT ${fuzz_support}/fuzz_input.cpp)
  add_library(vtx_fuzz_engine OBJECT ${fuzz_support}/fuzz_engine.cpp)
  # With the recording doubles of the services above that the actors call
  # and that are not built yet (as the tests link them).
  # Doubles of the services of the level, the menu and the shell (loader,
  # start-up, menu openings, main loop) stand in for code above the actors;
  # they would pull its symbols into the link.
  file(GLOB fuzz_doubles CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*_doubles.cpp)
  list(FILTER fuzz_doubles EXCLUDE REGEX "/((level|startup|hero)_service|main_loop)_doubles\\.cpp$")
  add_library(vtx_fuzz_actors OBJECT ${fuzz_support}/fuzz_world.cpp ${fuzz_doubles})
  # The level layer's targets: the loading picture's doubles, as the tests link them.
  add_library(vtx_fuzz_level OBJECT ${CMAKE_SOURCE_DIR}/tests/support/level_service_doubles.cpp)
  foreach(part platform engine actors level)
    target_include_directories(vtx_fuzz_${part} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(vtx_fuzz_${part} PRIVATE VTX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endforeach()
  set(fuzz_parts_platform platform)
  set(fuzz_parts_engine platform engine)
  set(fuzz_parts_actors platform engine actors)
  set(fuzz_parts_level platform engine actors level)
  set(fuzz_targets)
  foreach(src ${fuzz_sources})
    get_filename_component(name ${src} NAME_WE)
    if(src MATCHES "/tests/platform/")
      set(layer platform)
    elseif(src MATCHES "/tests/engine/")
      set(layer engine)
    elseif(src MATCHES "/tests/game/actors/")
      set(layer actors)
    elseif(src MATCHES "/tests/game/level/")
      set(layer level)
    else()
      message(FATAL_ERROR "${src}: no layer for a fuzz target in this folder")
    endif()
    set(objects)
    foreach(part ${fuzz_parts_${layer}})
      list(APPEND objects $<TARGET_OBJECTS:vtx_fuzz_${part}>)
    endforeach()
    add_executable(${name} ${src} ${objects})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE vtx_${layer})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    list(APPEND fuzz_targets ${name})
  endforeach()
  add_custom_target(vtx_fuzz_all DEPENDS ${fuzz_targets})
  return()
endif()

find_program(VTX_FUZZ_CLANG NAMES clang clang-16 clang-15 clang-14)
if(NOT VTX_FUZZ OR NOT VTX_CLANGXX OR NOT VTX_FUZZ_CLANG)
  return()
endif()

include(ExternalProject)
set(fuzz_build ${CMAKE_BINARY_DIR}/fuzz-build)
# Under make the sub-build shares the outer job slots.
if(CMAKE_GENERATOR MATCHES "Make")
  set(fuzz_build_command $(MAKE) vtx_fuzz_all)
else()
  set(fuzz_build_command ${CMAKE_COMMAND} --build ${fuzz_build} --target vtx_fuzz_all)
endif()
ExternalProject_Add(vtx_fuzz_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${fuzz_build}
  CMAKE_ARGS -DVTX_FUZZ_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DCMAKE_C_COMPILER=${VTX_FUZZ_CLANG} -DCMAKE_CXX_COMPILER=${VTX_CLANGXX}
  BUILD_COMMAND ${fuzz_build_command}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

vtx_fuzz_sources(fuzz_sources)
foreach(src ${fuzz_sources})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" family ${name})
  set(seeds ${CMAKE_BINARY_DIR}/fuzz-seeds/${name})
  file(REMOVE_RECURSE ${seeds})
  file(MAKE_DIRECTORY ${seeds})
  foreach(seed ${VTX_FUZZ_SEEDS_${family}})
    string(REPLACE "+" ";" pieces ${seed})
    list(LENGTH pieces n)
    string(MAKE_C_IDENTIFIER ${seed} seed_name)
    if(n EQUAL 1)
      configure_file(${CMAKE_SOURCE_DIR}/${seed} ${seeds}/${seed_name} COPYONLY)
    else()
      set(text "")
      set(first ON)
      foreach(piece ${pieces})
        file(READ ${CMAKE_SOURCE_DIR}/${piece} part)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${piece})
        if(first)
          string(APPEND text "${part}")
          set(first OFF)
        else()
          string(APPEND text "\n%%\n${part}")
        endif()
      endforeach()
      file(WRITE ${seeds}/${seed_name} "${text}")
    endif()
  endforeach()
  set(kept ${CMAKE_SOURCE_DIR}/tests/fixtures/fuzz/${name})
  if(NOT EXISTS ${kept})
    set(kept "")
  endif()
  # New inputs go to a fresh directory; the seeds and the kept inputs stay.
  add_test(NAME ${name}
    COMMAND sh -c "work=\"$1\" bin=\"$2\" && shift 2 && rm -rf \"$work\" && mkdir -p \"$work\" && exec \"$bin\" -max_total_time=${VTX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=1024 -close_fd_mask=3 -print_final_stats=1 \"$work\" \"$@\""
            sh ${CMAKE_BINARY_DIR}/fuzz-work/${name} ${fuzz_build}/${name} ${seeds} ${kept})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120
    ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_CONF=/dev/null;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endforeach()
