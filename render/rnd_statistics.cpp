#include "render/rnd_statistics.h"

RenderStatistics rnd_statistics;
