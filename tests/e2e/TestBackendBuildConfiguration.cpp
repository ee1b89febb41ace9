// The build configuration of the test-backend build, embedded as this program's own copy:
// a strong definition that takes the place of the shipped one (which is weak).

#ifndef TEV_TEST_BUILD_CONFIGURATION_FILE
#error "TEV_TEST_BUILD_CONFIGURATION_FILE must name the test build's configuration file"
#endif

asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl tev_embedded_build_configuration\n"
    ".type tev_embedded_build_configuration, @object\n"
    "tev_embedded_build_configuration:\n"
    ".incbin \"" TEV_TEST_BUILD_CONFIGURATION_FILE "\"\n"
    ".byte 0\n"
    ".popsection\n");
