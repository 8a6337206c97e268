// The main routine of the residual-misfit analysis.
#pragma once

void Resid_Triage();
