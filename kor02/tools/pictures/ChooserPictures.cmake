# The chooser's pictures, drawn at build time into the installed system
# folder's ICON folder (build/bin/system/ICON), from which korcad seeds every
# new system folder: the directional antennas of tx1, and the layouts of mm,
# each built by the plug-in's own combination builder.
add_executable(makepictures ${CMAKE_CURRENT_LIST_DIR}/makepictures.cpp)
set_target_properties(makepictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(kor_picture_dir ${CMAKE_BINARY_DIR}/bin/system/ICON)
add_custom_command(OUTPUT ${kor_picture_dir}/tx1.bmp ${kor_picture_dir}/tx2.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kor_picture_dir}
  COMMAND makepictures ${kor_picture_dir}
  DEPENDS makepictures
  COMMENT "Drawing the antenna chooser's pictures")

add_executable(makecombopictures ${CMAKE_CURRENT_LIST_DIR}/makecombopictures.cpp)
target_link_libraries(makecombopictures PRIVATE Kor02)
set_target_properties(makecombopictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  BUILD_RPATH ${CMAKE_BINARY_DIR}/bin)
set(kor_combo_stamp ${CMAKE_CURRENT_BINARY_DIR}/combopictures.stamp)
add_custom_command(OUTPUT ${kor_combo_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kor_picture_dir}
  COMMAND makecombopictures ${kor_picture_dir} ${CMAKE_BINARY_DIR}/bin/library ${CMAKE_CURRENT_BINARY_DIR}/combopictures
  COMMAND ${CMAKE_COMMAND} -E touch ${kor_combo_stamp}
  DEPENDS makecombopictures ${CMAKE_BINARY_DIR}/bin/library/template.dxf
  COMMENT "Drawing the common combinations' pictures")
add_custom_target(ChooserPictures ALL DEPENDS ${kor_picture_dir}/tx1.bmp ${kor_picture_dir}/tx2.bmp ${kor_combo_stamp})
add_dependencies(ChooserPictures block_library)
