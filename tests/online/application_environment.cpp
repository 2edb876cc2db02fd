/*
 * Applies the shared test application macro under the name online_tests.
 */
#include "tests/common/application_environment.h"

TESK_TEST_APPLICATION("online_tests")
