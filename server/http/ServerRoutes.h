#pragma once
// The routes every quillo-server answers: POST /kevor/kvGamePort.jsp (the game), GET /healthz
// (200 when the database answers a read, else 503) and GET /metrics (Prometheus text). Other
// subsystems add their own routes to the same router (the standings site: CSite).
class CRouter;
class CGamePortHandler;
class CDatabase;
class CServerMetrics;

class CServerRoutes {
public:
    static void Add(CRouter& router, CGamePortHandler& gamePort, CDatabase& db,
                    CServerMetrics& metrics);
};
