# `cmake --install` (to CMAKE_INSTALL_PREFIX, /usr/local by default; DESTDIR is honoured): the
# program folder as the relocatable bundle it is, under lib/morvane/ (the programs find their
# resources beside themselves, so the folder may also be moved or copied whole), launchers on the
# PATH, and the desktop entries of Morvane and Tessaplanar with their icons. Tests, benches and
# diagnostic tools stay in the build.
set(MRV_INSTALL_FOLDER "lib/morvane" CACHE STRING "Where below the prefix the program folder is installed")

install(TARGETS Morvane Tessaplanar Tapbridge RUNTIME DESTINATION "${MRV_INSTALL_FOLDER}/bin")
install(TARGETS Compohost RUNTIME DESTINATION "${MRV_INSTALL_FOLDER}/PlugIns")
install(TARGETS zentilVST LIBRARY DESTINATION "${MRV_INSTALL_FOLDER}/PlugIns")
install(TARGETS TQIntegrationDLL LIBRARY DESTINATION "${MRV_INSTALL_FOLDER}/Frameworks")
install(DIRECTORY "${MRV_BUNDLE_DIR}/Resources" DESTINATION "${MRV_INSTALL_FOLDER}")
install(DIRECTORY "${MRV_BUNDLE_DIR}/bin/Content" DESTINATION "${MRV_INSTALL_FOLDER}/bin")
if(MRV_GROFF AND MRV_GROPDF)
    install(DIRECTORY "${MRV_BUNDLE_DIR}/bin/Documentation" DESTINATION "${MRV_INSTALL_FOLDER}/bin")
endif()

# Launchers: links into the folder, so that each program still finds its folder through its own path.
foreach(launcher morvane:Morvane tessaplanar:Tessaplanar tapbridge:Tapbridge)
    string(REPLACE ":" ";" parts "${launcher}")
    list(GET parts 0 name)
    list(GET parts 1 program)
    install(CODE "
        set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(MAKE_DIRECTORY \"\${folder}\")
        message(STATUS \"Installing: \${folder}/${name} -> ../${MRV_INSTALL_FOLDER}/bin/${program}\")
        file(CREATE_LINK \"../${MRV_INSTALL_FOLDER}/bin/${program}\" \"\${folder}/${name}\" SYMBOLIC)")
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/Products/LXv4/Sources/UI/Resources/morvane.desktop"
              "${PROJECT_SOURCE_DIR}/Products/Tessaplanar/Resources/tessaplanar.desktop"
        DESTINATION share/applications)
install(DIRECTORY "${PROJECT_BINARY_DIR}/icons/hicolor" DESTINATION share/icons)

# The installed folder in a temporary DESTDIR: its files, the launchers starting the installed
# programs, both desktop entries valid, and a short run of the installed Morvane on its demo project.
add_test(NAME Install.IntoADestdirStartsTheInstalledPrograms
         COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/Tests/install-test.sh" "${PROJECT_BINARY_DIR}"
                 "${PROJECT_BINARY_DIR}/install-test" "${MRV_INSTALL_FOLDER}")
set_tests_properties(Install.IntoADestdirStartsTheInstalledPrograms PROPERTIES LABELS gui TIMEOUT 240)

# --help and --version of the four programs: printed, exit 0, no display, no socket, no user file.
add_test(NAME Programs.HelpAndVersionPrintAndEndWithoutWindowOrSocket
         COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/Tests/program-info-test.sh" "${PROJECT_BINARY_DIR}/program-info"
                 "$<TARGET_FILE:Morvane>" "$<TARGET_FILE:Tessaplanar>" "$<TARGET_FILE:Tapbridge>"
                 "$<TARGET_FILE:Compohost>")
set_tests_properties(Programs.HelpAndVersionPrintAndEndWithoutWindowOrSocket PROPERTIES TIMEOUT 60)
