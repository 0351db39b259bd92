#pragma once

class Contrast;

// The common start of both contrast processors: false when the values are the defaults (the
// caller passes the input through); otherwise the shift v and the stretch k.
bool ContrastValues(const Contrast& effect, int count, const float* values, float& v, float& k);

// The values are the effect's defaults: the processors draw nothing.
bool ContrastIsNeutral(const Contrast& effect, int count, const float* values);
