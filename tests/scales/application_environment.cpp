/*
 * Invokes the shared test application macro with the name scales_tests.
 */
#include "common/application_environment.h"

TESK_TEST_APPLICATION("scales_tests")
