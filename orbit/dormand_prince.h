// One step of the explicit Runge-Kutta method of order 8 of Dormand and
// Prince (the 12-stage solution of their 8(5,3) pair, "DOP853"), with the
// coefficients as Hairer, Norsett and Wanner publish them (Solving Ordinary
// Differential Equations I, 2nd ed., Springer 1993, section II.10; the same
// as their code's tables). Used at a fixed step, without the error estimate:
// a navigation satellite's orbit is smooth enough that 600 s steps carry a
// a day to a few millimetres (orbit/tests/integrator_test.cpp).
#pragma once

#include <array>

namespace orbit {

struct DormandPrince8 {
    static constexpr int stages = 12;
    // The nodes: stage i is evaluated at t + c[i] h.
    static constexpr std::array<double, stages> c = {
        0.0, 0.05260015195876773, 0.0789002279381516, 0.1183503419072274,
        0.2816496580927726, 0.3333333333333333, 0.25, 0.3076923076923077,
        0.6512820512820513, 0.6, 0.8571428571428571, 1.0};
    // a[i][j], j < i: stage i's state is s + h sum_j a[i][j] k_j.
    static constexpr std::array<std::array<double, stages>, stages> a = {{
        {},
        {0.05260015195876773},
        {0.0197250569845379, 0.0591751709536137},
        {0.02958758547680685, 0.0, 0.08876275643042054},
        {0.2413651341592667, 0.0, -0.8845494793282861, 0.924834003261792},
        {0.037037037037037035, 0.0, 0.0, 0.17082860872947386, 0.12546768756682242},
        {0.037109375, 0.0, 0.0, 0.17025221101954405, 0.06021653898045596, -0.017578125},
        {0.03709200011850479, 0.0, 0.0, 0.17038392571223998, 0.10726203044637328, -0.015319437748624402,
         0.008273789163814023},
        {0.6241109587160757, 0.0, 0.0, -3.3608926294469414, -0.868219346841726, 27.59209969944671,
         20.154067550477894, -43.48988418106996},
        {0.47766253643826434, 0.0, 0.0, -2.4881146199716677, -0.590290826836843, 21.230051448181193,
         15.279233632882423, -33.28821096898486, -0.020331201708508627},
        {-0.9371424300859873, 0.0, 0.0, 5.186372428844064, 1.0914373489967295, -8.149787010746927,
         -18.52006565999696, 22.739487099350505, 2.4936055526796523, -3.0467644718982196},
        {2.273310147516538, 0.0, 0.0, -10.53449546673725, -2.0008720582248625, -17.9589318631188,
         27.94888452941996, -2.8589982771350235, -8.87285693353063, 12.360567175794303, 0.6433927460157636},
    }};
    // The weights of the 8th-order solution.
    static constexpr std::array<double, stages> b = {
        0.054293734116568765, 0.0, 0.0, 0.0, 0.0, 4.450312892752409,
        1.8915178993145003, -5.801203960010585, 0.3111643669578199, -0.1521609496625161,
        0.20136540080403034, 0.04471061572777259};
};

// A step of size h from the satellite state s (position_km, velocity_km_per_s);
// derivative(stage, state) gives the state's rate at t + c[stage] h.
template <class State, class Derivative>
State dormand_prince_8_step(const State& s, double h, const Derivative& derivative) {
    using M = DormandPrince8;
    std::array<State, M::stages> k;
    for (int i = 0; i < M::stages; ++i) {
        State at = s;
        for (int j = 0; j < i; ++j) {
            if (M::a[i][j] == 0) continue;
            double by = h * M::a[i][j];
            for (int n = 0; n < 3; ++n) {
                at.position_km[n] += by * k[j].position_km[n];
                at.velocity_km_per_s[n] += by * k[j].velocity_km_per_s[n];
            }
        }
        k[i] = derivative(i, at);
    }
    State out = s;
    for (int j = 0; j < M::stages; ++j) {
        if (M::b[j] == 0) continue;
        double by = h * M::b[j];
        for (int n = 0; n < 3; ++n) {
            out.position_km[n] += by * k[j].position_km[n];
            out.velocity_km_per_s[n] += by * k[j].velocity_km_per_s[n];
        }
    }
    return out;
}

} // namespace orbit
