/*
 * Gives the scales dialog tests their application setup, under the name dialogs_scales_tests.
 */
#include "common/application_environment.h"

TESK_TEST_APPLICATION("dialogs_scales_tests")
