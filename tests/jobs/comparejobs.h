#pragma once
// Compares every field of a pending job, so that a failure names the field that differs.
#include <QTest>

#include "jobs/u_jobs.h"

inline void CompareJobs(const TTesk_Job &actual, const TTesk_Job &expected)
{
    QCOMPARE(actual.ExecuteString, expected.ExecuteString);
    QCOMPARE(actual.Target, expected.Target);
    QCOMPARE(actual.Lan, expected.Lan);
    QCOMPARE(actual.JobName, expected.JobName);
    QCOMPARE(actual.StartupId, expected.StartupId);
    QCOMPARE(actual.ImageName, expected.ImageName);
    QCOMPARE(actual.Source, expected.Source);
}
