/*
 * Computes Wenner apparent resistivities by direct numerical integration and prints them. T gives
 * the kernel at one lam, PP integrates its excess over the top resistivity against J0 into a
 * pole-pole value, and W joins two of those. main prints a two-layer table or 33 spacings of one
 * of two fixed earths.
 */
#include <cmath>
#include <cstdio>
#include <vector>
// Exact Wenner apparent resistivity of a layered earth (double precision).
struct Earth {
  std::vector<double> rho, h;
};
double T(const Earth& e, double lam) {
  int n = e.rho.size();
  double t = e.rho[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double th = std::tanh(lam * e.h[i]);
    t = (t + e.rho[i] * th) / (1 + t * th / e.rho[i]);
  }
  return t;
}
static const double gx[16] = {
    -0.9894009349916499, -0.9445750230732326, -0.8656312023878318, -0.7554044083550030,
    -0.6178762444026438, -0.4580167776572274, -0.2816035507792589, -0.0950125098376374,
    0.0950125098376374,  0.2816035507792589,  0.4580167776572274,  0.6178762444026438,
    0.7554044083550030,  0.8656312023878318,  0.9445750230732326,  0.9894009349916499};
static const double gw[16] = {
    0.0271524594117541, 0.0622535239386479, 0.0951585116824928, 0.1246289712555339,
    0.1495959888165767, 0.1691565193950025, 0.1826034150449236, 0.1894506104550685,
    0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
    0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};
double PP(const Earth& e, double r) {
  // The excess falls off like exp(-2 lam h[0]), so what lies beyond this limit is about exp(-90)
  // of its size.
  double lmax = 45.0 / e.h[0];
  // A step spans at most pi in l * r, about half a swing of J0, which 16 nodes resolve.
  double step = std::min(M_PI / r, 0.02);
  double sum = 0;
  for (double a = 0; a < lmax; a += step) {
    double b = a + step, c = 0.5 * (a + b), d = 0.5 * (b - a);
    for (int k = 0; k < 16; ++k) {
      double l = c + d * gx[k];
      sum += gw[k] * d * (T(e, l) - e.rho[0]) * std::cyl_bessel_j(0.0, l * r);
    }
  }
  return e.rho[0] + r * sum;
}
// Two electrode pairs stand a apart and two stand 2a apart, hence the weights 2 and -1.
double W(const Earth& e, double a) { return 2 * PP(e, a) - PP(e, 2 * a); }
int main(int argc, char** argv) {
  int which = atoi(argv[1]);
  if (which == 0) {  // two-layer check, rho1 = 1, h = 1
    double r2[] = {0.01, 0.1, 10, 100};
    double ah[] = {0.1, 1, 10, 100};
    for (double a : ah) {
      for (double p : r2) printf("%.6g ", W({{1, p}, {1}}, a));
      printf("\n");
    }
    return 0;
  }
  Earth e = which == 1 ? Earth{{10, 1000, 1}, {5, 7}} : Earth{{100, 20, 300, 5}, {3, 7, 30}};
  for (int k = 0; k < 33; ++k) {
    // The spacing is rounded to float before W sees it, so the printed pair belong together.
    float a = std::pow(10.0f, k / 8.0f);
    printf("%.7g %.7g\n", (double)a, W(e, (double)a));
  }
}
