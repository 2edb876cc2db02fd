/*
 * Sets up the test application under the name dialogs_range_tests.
 */
#include "common/application_environment.h"

TESK_TEST_APPLICATION("dialogs_range_tests")
