# The GL renderer's shaders are files of their own (src/platform/gl/shaders), embedded in one
# generated header at build time, the same way for the desktop and the browser build.
function(troopdash_embed_shaders target)
  file(GLOB shader_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gl/shaders/*.glsl)
  set(header ${CMAKE_BINARY_DIR}/generated/platform/gl/Shaders.h)
  add_custom_command(OUTPUT ${header}
                     COMMAND ${CMAKE_COMMAND} -DSHADER_DIR=${CMAKE_SOURCE_DIR}/src/platform/gl/shaders
                             -DOUTPUT=${header} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
                     DEPENDS ${shader_sources} ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
