# The programs as a user runs them from a shell.
# --help and --version of the four programs: printed, exit 0, no display, no socket, no user file.
add_test(NAME Programs.HelpAndVersionPrintAndEndWithoutWindowOrSocket
         COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/Tests/program-info-test.sh" "${PROJECT_BINARY_DIR}/program-info"
                 "$<TARGET_FILE:Morvane>" "$<TARGET_FILE:Tessaplanar>" "$<TARGET_FILE:Tapbridge>"
                 "$<TARGET_FILE:Compohost>")
set_tests_properties(Programs.HelpAndVersionPrintAndEndWithoutWindowOrSocket PROPERTIES TIMEOUT 60)
