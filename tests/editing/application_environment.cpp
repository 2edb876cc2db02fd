/*
 * Expands the shared test application macro with the name editing_tests.
 */
#include "common/application_environment.h"

TESK_TEST_APPLICATION("editing_tests")
