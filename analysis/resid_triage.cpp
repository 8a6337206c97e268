#include "analysis/resid_triage.hpp"

void Resid_Triage() {}
