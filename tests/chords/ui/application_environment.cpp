/*
 * Sets up the shared test application under the name chords_ui_tests.
 */
#include "common/application_environment.h"

TESK_TEST_APPLICATION("chords_ui_tests")
