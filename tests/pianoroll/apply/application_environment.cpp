/*
 * Invokes the shared test application macro with this test program's name.
 */
#include "common/application_environment.h"

TESK_TEST_APPLICATION("pianoroll_apply_tests")
