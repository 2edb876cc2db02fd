// Functions that ask for the program's folder need a QCoreApplication; one lives for the whole test run.
#include "common/core_application.h"

TESK_CORE_APPLICATION("model_tests")
