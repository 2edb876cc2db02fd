// One headless application for the whole test binary, whichever test runs first.
#include "tests/common/application_environment.h"

TESK_TEST_APPLICATION("panels_tests")
