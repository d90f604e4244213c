# Installation layout and the Debian package (`cpack -G DEB` in a release build, or
# scripts/package.sh). The version is the project's own; the package's dependencies are read
# from the shared libraries the binary links (dpkg-shlibdeps), so nothing else is declared.
include(GNUInstallDirs)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(icon_dir ${PROJECT_SOURCE_DIR}/src/shell/icons)
string(TIMESTAMP VANTOR_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${packaging_dir}/com.vantor.app.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/com.vantor.app.metainfo.xml @ONLY)

install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/com.vantor.app.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/com.vantor.app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/com.vantor.app.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${icon_dir}/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME com.vantor.app.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/ui/assets/fonts/LICENSE-square-Orbitron.txt
              ${PROJECT_SOURCE_DIR}/ui/assets/fonts/LICENSE-number-ShareTechMono.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/fonts)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "Vantor")
set(CPACK_PACKAGE_CONTACT "Vantor <support@vantor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Plan and commission indoor positioning installations")
set(CPACK_PACKAGE_DESCRIPTION
    "Draw a site floor by floor, place locators and see their coverage, save the plan as an\nencrypted project file, commission locators and beacons on the local network and deploy\nthe plan to a positioning engine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts for Chinese, Japanese and Korean; the page starts in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
