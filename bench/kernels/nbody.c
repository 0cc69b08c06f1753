/* Records of doubles updated in a loop: an n-body step over an array of
   bodies, every pair attracting, then positions advanced. */
int printf(const char *format, ...);

struct body { double x, y, z, vx, vy, vz, mass; };

static struct body bodies[64];

static void init(int n) {
  /* A fixed seed gives the same bodies on every run. */
  unsigned seed = 12345;
  for (int i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    /* Coordinates fall between 0.0 and 99.9 in tenths. */
    bodies[i].x = (double)(seed % 1000) / 10.0;
    seed = seed * 1103515245u + 12345u;
    bodies[i].y = (double)(seed % 1000) / 10.0;
    seed = seed * 1103515245u + 12345u;
    bodies[i].z = (double)(seed % 1000) / 10.0;
    bodies[i].vx = bodies[i].vy = bodies[i].vz = 0.0;
    bodies[i].mass = 1.0 + (double)(i % 7);
  }
}

static void step(int n, double dt) {
  for (int i = 0; i < n; i++) {
    struct body *a = &bodies[i];
    /* Starting at i + 1 visits each pair once, 2016 pairs for 64 bodies; both partners are updated
       with opposite signs. */
    for (int j = i + 1; j < n; j++) {
      struct body *b = &bodies[j];
      double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
      /* The added 0.01 keeps the divisor above zero when two bodies coincide. */
      double d2 = dx * dx + dy * dy + dz * dz + 0.01;
      /* Divides by the fourth power of the distance; multiplied by dx, dy and dz, the pull falls
         off with the cube. */
      double mag = dt / (d2 * d2);
      a->vx -= dx * b->mass * mag;
      a->vy -= dy * b->mass * mag;
      a->vz -= dz * b->mass * mag;
      b->vx += dx * a->mass * mag;
      b->vy += dy * a->mass * mag;
      b->vz += dz * a->mass * mag;
    }
  }
  /* Positions move only after all velocities are done, so every pair sees the same moment. */
  for (int i = 0; i < n; i++) {
    bodies[i].x += dt * bodies[i].vx;
    bodies[i].y += dt * bodies[i].vy;
    bodies[i].z += dt * bodies[i].vz;
  }
}

static double energy(int n) {
  double e = 0.0;
  for (int i = 0; i < n; i++) {
    struct body *a = &bodies[i];
    e += 0.5 * a->mass * (a->vx * a->vx + a->vy * a->vy + a->vz * a->vz);
  }
  return e;
}

int main(void) {
  int n = 64;
  init(n);
  for (int s = 0; s < 20000; s++) step(n, 0.001);
  printf("%lld %lld\n", (long long)(energy(n) * 1000.0), (long long)(bodies[3].x * 1000.0));
  return 0;
}
