# One static library per layer, and what each layer may see.
#
# Every source includes project headers by their path from the top of the tree
# ("db/sql.h", "app/dmst.h"). A target does not get the top of the tree as its
# include path: it gets a folder of its own, build/layers/<target>, holding
# links to exactly the folders it may include from (its own and those of the
# layers below). An include that reaches up a layer therefore does not compile,
# and a call that reaches up does not link.

set(DISPATCHER_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# dispatcher_include_root(<target> <folder>...)
# Gives <target> an include root that shows only the listed folders of the tree.
function(dispatcher_include_root target)
  set(root ${DISPATCHER_LAYER_ROOT}/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# dispatcher_layer(<name> DIRS <folder>... [SEES <folder>...] [LINKS <lib>...] [OPTIONAL])
# A static library of the .cpp/.h files directly in DIRS (subfolders are not
# part of it) that sees DIRS and SEES and links LINKS publicly. With OPTIONAL,
# a layer without sources yet is not created.
function(dispatcher_layer name)
  cmake_parse_arguments(L "OPTIONAL" "" "DIRS;SEES;LINKS" ${ARGN})
  set(sources)
  foreach(folder ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.ui)
    list(APPEND sources ${found})
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    if(L_OPTIONAL)
      return()
    endif()
    message(FATAL_ERROR "layer ${name} has no sources")
  endif()
  add_library(${name} STATIC ${sources})
  dispatcher_include_root(${name} ${L_SEES} ${L_DIRS})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
endfunction()
