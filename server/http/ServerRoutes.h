#pragma once
// The routes every quillo-server answers: POST /kevor/kvGamePort.jsp (the game), GET / (the
// status page), GET /healthz (200 when the database answers a read, else 503) and GET /metrics
// (Prometheus text). Other subsystems add their own routes to the same router.
class CRouter;
class CGamePortHandler;
class CStatusPage;
class CDatabase;
class CServerMetrics;

class CServerRoutes {
public:
    static void Add(CRouter& router, CGamePortHandler& gamePort, CStatusPage& page, CDatabase& db,
                    CServerMetrics& metrics);
};
