# Build helpers shared by every folder.
#
# kf_module(<name> [DEPS <targets>...])
#   A static library from every .cpp/.h in the calling folder (and its sub-folders), named
#   kf_<name> with the alias kf::<name>. Includes are rooted at the repository top, so code writes
#   #include "engine/display/Sprite.h".
#
# kf_tests([LIBS <targets>...])
#   One QtTest executable for every tst_*.cpp in the calling folder, registered with CTest under
#   its folder path (engine/display/tst_stage). Helper sources in the folder that are not tst_*
#   are compiled into every test of the folder.

function(kf_module name)
  cmake_parse_arguments(KM "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kf_${name} STATIC ${_src})
  add_library(kf::${name} ALIAS kf_${name})
  target_include_directories(kf_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kf_${name} PUBLIC Qt6::Core ${KM_DEPS})
endfunction()

function(kf_tests)
  cmake_parse_arguments(KT "" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    string(REPLACE "/" "_" _target "${_rel}_${_n}")
    add_executable(${_target} ${_t} ${_helpers})
    target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${_target} PRIVATE Qt6::Test ${KT_LIBS})
    target_compile_definitions(${_target} PRIVATE
      KF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KF_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
      KF_ASSETS_DIR="${KF_ASSETS_DIR}" KF_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${_rel}/${_n} COMMAND ${_target})
    set_tests_properties(${_rel}/${_n} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_MEDIA_BACKEND=gstreamer"
      TIMEOUT 300)
  endforeach()
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt, in name order.
function(kf_add_subfolders)
  file(GLOB _dirs CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _dirs)
  foreach(_d ${_dirs})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_d} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endfunction()
