#!/usr/bin/python3
"""Reference accelerations for orbit/tests/force_model_test.cpp, computed
apart from the C++ code: each term's potential from the explicit fully
normalised associated Legendre functions (closed forms of degree <= 4 in
sin(latitude), normalised by sqrt((2 - d(m,0)) (2n + 1) (n - m)! / (n + m)!))
times the EGM2008 coefficient, and its gradient by central finite
differences (step 1 m) in numpy; the third bodies and the sun pressure from
their definitions."""
import numpy as np
from math import factorial, sqrt

MU = 398600.4418
RE = 6378.1363
C = {(2,0):-0.484165143790815e-3,(2,1):-0.206615509074176e-9,(2,2):0.243938357328313e-5,
     (3,0):0.957161207093473e-6,(3,1):0.203046201047864e-5,(3,2):0.904787894809528e-6,(3,3):0.721321757121568e-6,
     (4,0):0.539965866638991e-6,(4,1):-0.536157389388867e-6,(4,2):0.350501623962649e-6,(4,3):0.990856766672321e-6,(4,4):-0.188519633023033e-6}
S = {(2,0):0,(2,1):0.138441389137979e-8,(2,2):-0.140027370385934e-5,
     (3,0):0,(3,1):0.248200415856872e-6,(3,2):-0.619005475177618e-6,(3,3):0.141434926192941e-5,
     (4,0):0,(4,1):-0.473567346518086e-6,(4,2):0.662480026275829e-6,(4,3):-0.200956723567452e-6,(4,4):0.308803882149194e-6}

def legendre(n, m, s):
    """Unnormalised P_nm(s), s = sin(latitude), c = cos(latitude) (no Condon-Shortley phase)."""
    c = np.sqrt(1 - s * s)
    table = {
        (0,0): 1.0,
        (2,0): (3*s*s - 1)/2, (2,1): 3*s*c, (2,2): 3*c*c,
        (3,0): (5*s**3 - 3*s)/2, (3,1): 1.5*(5*s*s - 1)*c, (3,2): 15*s*c*c, (3,3): 15*c**3,
        (4,0): (35*s**4 - 30*s*s + 3)/8, (4,1): 2.5*(7*s**3 - 3*s)*c, (4,2): 7.5*(7*s*s - 1)*c*c,
        (4,3): 105*s*c**3, (4,4): 105*c**4,
    }
    return table[(n, m)]

def normalisation(n, m):
    return sqrt((1 if m == 0 else 2) * (2*n + 1) * factorial(n - m) / factorial(n + m))

def potential(p, n, m):
    x, y, z = p
    r = np.sqrt(x*x + y*y + z*z)
    lon = np.arctan2(y, x)
    s = z / r
    if n == 0:
        return MU / r
    pbar = legendre(n, m, s) * normalisation(n, m)
    return MU / r * (RE / r)**n * pbar * (C[(n, m)] * np.cos(m*lon) + S[(n, m)] * np.sin(m*lon))

def gradient(p, n, m, h=1e-3):
    g = []
    for i in range(3):
        e = np.zeros(3); e[i] = h
        g.append((potential(p + e, n, m) - potential(p - e, n, m)) / (2*h))
    return g

def tidal_potential(p, body, gm):
    """A third body's pull less its pull on the Earth, as a potential."""
    return gm * (1 / np.linalg.norm(body - p) - p @ body / np.linalg.norm(body)**3)

def tidal_gradient(p, body, gm):
    h = np.linalg.norm(body) * 1e-5
    return [(tidal_potential(p + e, body, gm) - tidal_potential(p - e, body, gm)) / (2*h) for e in np.eye(3) * h]

points = [np.array([15000.0, 18000.0, 12000.0]), np.array([-9000.0, 21000.0, -14000.0])]
print("// {n, m, x, y, z} -> acceleration km/s^2")
for p in points:
    for n, m in [(0,0)] + sorted(C):
        a = gradient(p, n, m)
        print("{%d, %d, {%.1f, %.1f, %.1f}, {%.12e, %.12e, %.12e}}," % (n, m, *p, *a))

print("// third bodies: satellite, body, gm -> acceleration")
sat = points[0]
for body, gm in [(np.array([1.2e8, -7.0e7, -3.0e7]), 1.32712442099e11), (np.array([-2.1e5, 3.0e5, 1.1e5]), 0.0123000371 * MU)]:
    print("{{%.1f, %.1f, %.1f}, {%.1f, %.1f, %.1f}, %.10e, {%.12e, %.12e, %.12e}}," % (*sat, *body, gm, *tidal_gradient(sat, body, gm)))
