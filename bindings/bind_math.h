#pragma once

// The step of Math.random from a draw of the standard generator to a
// fraction: the draw's low 15 bits times 1/32767, with 32767 counted as 32766,
// so the fraction is always below 1.0.
float bind_random_fraction(int draw);
