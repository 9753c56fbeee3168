// Prints the configurations the conformance check's generator gives for a few fixed seeds and
// sizes, in the example block's space as its conformance test checks it (with a registered
// fixed-point type), as the C++ that builds them. The test command runs it on
// Linux and under wine and compares the two: one seed must give the same configurations on both
// platforms, so that a seed reported on one replays on the other.
//   ksc_conformance_seeds [seeds] [configurations a seed]
#include <rapidcheck.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conformance_space.h"
#include "kelvo_host/conformance_gen.h"
#include "kelvo_host/datatypes.h"
#include "kelvo_host/host.h"

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 8;
  const int perSeed = argc > 2 ? std::atoi(argv[2]) : 4;
  kelvo::host::resetHost();
  const int sfix16 = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 14));
  const rc::Gen<kelvo::host::Configuration> generator =
      kelvo::host::gen::configuration(scaled_fir::session::conformanceSpace(sfix16));
  for (int seed = 1; seed <= seeds; ++seed) {
    // The configurations an exploration draws one after another: a fresh split of the seed's
    // random stream each, at growing sizes up to RapidCheck's nominal one.
    rc::Random random(static_cast<std::uint64_t>(seed));
    for (int i = 0; i < perSeed; ++i) {
      const int size = perSeed > 1 ? rc::kNominalSize * i / (perSeed - 1) : rc::kNominalSize;
      const kelvo::host::Configuration configuration = generator(random.split(), size).value();
      std::printf("// seed %d, configuration %d, size %d\n%s\n", seed, i + 1, size,
                  configuration.code().c_str());
    }
  }
  return 0;
}
