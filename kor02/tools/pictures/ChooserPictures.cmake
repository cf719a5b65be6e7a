# The choosers' pictures, drawn at build time into the installed system
# folder's ICON folder (build/bin/system/ICON), from which korcad seeds every
# new system folder: the directional antennas of tx1, and the layouts of mm,
# each built by the plug-in's own combination builder with the block library.
add_executable(makepictures ${CMAKE_CURRENT_LIST_DIR}/makepictures.cpp)
target_link_libraries(makepictures PRIVATE Kor02)
set_target_properties(makepictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  BUILD_RPATH ${CMAKE_BINARY_DIR}/bin)
set(kor_picture_dir ${CMAKE_BINARY_DIR}/bin/system/ICON)
set(kor_picture_stamp ${CMAKE_CURRENT_BINARY_DIR}/pictures.stamp)
add_custom_command(OUTPUT ${kor_picture_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kor_picture_dir}
  COMMAND makepictures ${kor_picture_dir} ${CMAKE_BINARY_DIR}/bin/library ${CMAKE_CURRENT_BINARY_DIR}/pictures
  COMMAND ${CMAKE_COMMAND} -E touch ${kor_picture_stamp}
  DEPENDS makepictures ${CMAKE_BINARY_DIR}/bin/library/template.dxf
  COMMENT "Drawing the choosers' pictures")
add_custom_target(ChooserPictures ALL DEPENDS ${kor_picture_stamp})
add_dependencies(ChooserPictures block_library)
