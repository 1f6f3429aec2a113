// The report fill view's row actions through the view over the real item managers.
#include <gtest/gtest.h>
