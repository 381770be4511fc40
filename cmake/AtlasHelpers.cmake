# atlas_add_gtest(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered with CTest under the given label.
function(atlas_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ATLAS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ATLAS_CONFIG_DIR="${CMAKE_SOURCE_DIR}/config"
    ATLAS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ATLAS_CONFIG_DIR=${CMAKE_SOURCE_DIR}/config"
    DISCOVERY_TIMEOUT 60)
endfunction()

# atlas_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
function(atlas_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # CI runs every fuzz target it finds in <build>/fuzz.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Adds every folder below <root> that holds a CMakeLists.txt (leaf folders:
# intermediate folders must not have one). Lets each area own its own list file.
function(atlas_add_leaf_subdirs root)
  file(GLOB_RECURSE lists LIST_DIRECTORIES false "${root}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(f ${lists})
    get_filename_component(d "${f}" DIRECTORY)
    add_subdirectory("${d}")
  endforeach()
endfunction()

# atlas_include_view(<var> <areas...>): a folder of the build tree holding one
# link per named area, set into <var>. An area is a top-level folder
# (platform, xgo, addon...) or a folder below one (addon/base): an include
# path on that folder reaches those areas and nothing else, so an include that
# crosses the layers the wrong way does not compile.
function(atlas_include_view var)
  string(REPLACE ";" "-" name "${ARGN}")
  string(REPLACE "/" "." name "${name}")
  set(dir "${CMAKE_BINARY_DIR}/include-views/${name}")
  foreach(area ${ARGN})
    get_filename_component(parent "${dir}/${area}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${dir}/${area}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${area}" "${dir}/${area}" SYMBOLIC)
    endif()
  endforeach()
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# atlas_layer_views(<target> <root> <layer>:<folders seen>...): gives each
# source of <target> under <root>/<layer> an include path that reaches only
# the folders of <root> its layer may see (plus what the target links). A
# source in a folder without a layer fails the configuration, so a new folder
# has to take its place in the order.
function(atlas_layer_views target root)
  file(RELATIVE_PATH root_rel "${CMAKE_SOURCE_DIR}" "${root}")
  foreach(entry ${ARGN})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 layer)
    list(GET parts 1 seen)
    string(REPLACE " " ";" seen "${seen}")
    set(areas "")
    foreach(folder ${seen})
      list(APPEND areas "${root_rel}/${folder}")
    endforeach()
    atlas_include_view(view ${areas})
    set(view_${layer} "${view}")
  endforeach()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${root}")
    file(RELATIVE_PATH rel "${root}" "${path}")
    if(NOT rel MATCHES "/")
      continue()  # files at the root of <root> see only what the target links
    endif()
    string(REGEX REPLACE "/.*" "" layer "${rel}")
    if(NOT DEFINED view_${layer})
      message(FATAL_ERROR "${source}: folder '${layer}' has no place in the layers of ${target}")
    endif()
    set_source_files_properties("${source}" PROPERTIES INCLUDE_DIRECTORIES "${view_${layer}}")
  endforeach()
endfunction()
