#pragma once
// CPU time of a PostgreSQL cluster, for benchmarks that count the database's share of the work:
// the postmaster and every process under it (backends, writers, checkpointer), those running
// and those that ended, whose time the kernel adds to the postmaster's children once reaped.
// Read from /proc; user + system seconds; 0 when the postmaster is not there.
double ClusterCpuSeconds(int postmasterPid);
